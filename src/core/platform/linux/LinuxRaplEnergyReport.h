#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/EnergyReport.h"
#include "core/platform/PackageEnergyMeter.h"
#include "core/platform/linux/RootDir.h"

namespace vantorel {

// The energy channels of powercap RAPL (/sys/class/powercap/intel-rapl:*;
// AMD processors appear there too). Zones become channels named for the
// blocks they measure: "core" -> "CPU Energy", "uncore" (the integrated
// graphics) -> "GPU Energy", "dram" -> "DRAM<package>", "package-<n>" ->
// "Package Energy", "psys" -> "Platform Energy"; all counted in "µJ".
// energy_uj wraps at max_energy_range_uj; counts are unwrapped here. On most
// kernels energy_uj is readable by root only: then nothing subscribes.
class LinuxRaplEnergyReport final : public EnergyReport, public PackageEnergyMeter {
public:
    explicit LinuxRaplEnergyReport(std::filesystem::path sysRoot = "/sys");
    ~LinuxRaplEnergyReport() override;

    bool open() override;
    bool copyChannels(std::string_view group) override;
    bool subscribe() override;
    std::optional<std::vector<Channel>> createSamples() override;

    // Sum of the package zones, subscribing on first use.
    std::optional<double> cumulativeJoules() override;

    static std::string channelName(std::string_view zoneName, int package);

private:
    struct Zone {
        std::string relative;  // below class/powercap
        std::string channel;
        bool isPackage = false;
        int fd = -1;
        std::optional<std::uint64_t> range;
        std::optional<std::uint64_t> last;
        std::uint64_t offset = 0;
    };
    std::optional<std::int64_t> readZone(Zone& zone);

    RootDir sys_;
    std::vector<Zone> zones_;
    bool subscribed_ = false;
    bool triedSubscribe_ = false;
};

} // namespace vantorel
