#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/platform/EnergyReport.h"
#include "core/support/Instant.h"

namespace vantorel {

// Energy per block of the processor (CPU, GPU, neural engine, video, camera,
// display, memory, ports) between two readings of the cumulative energy
// channels of group "Energy Model". Used only from the measuring loop's task.
class ManagedPowerProvider {
public:
    struct Sample {
        double cpuWh = 0;
        double gpuWh = 0;
        double aneWh = 0;
        double videoWh = 0;
        double cameraWh = 0;
        double displayWh = 0;
        double memoryWh = 0;
        double portsWh = 0;
        double unattributedWh() const { return gpuWh + aneWh; }
        friend bool operator==(const Sample&, const Sample&) = default;
    };

    enum class Unavailable { library, group, subscription, layout, mismatch };
    static std::string_view rawValue(Unavailable reason);

    class Resolution {
    public:
        static Resolution measured(std::shared_ptr<ManagedPowerProvider> provider) { return Resolution(std::move(provider)); }
        static Resolution unavailable(Unavailable reason) { return Resolution(reason); }
        std::shared_ptr<ManagedPowerProvider> provider() const;
        std::optional<Unavailable> failure() const;

    private:
        explicit Resolution(std::variant<std::shared_ptr<ManagedPowerProvider>, Unavailable> v) : value_(std::move(v)) {}
        std::variant<std::shared_ptr<ManagedPowerProvider>, Unavailable> value_;
    };

    // The blocks found in one sample of the channels.
    struct Layout {
        std::set<std::string> cpu;
        std::optional<std::string> gpu;
        std::set<std::string> ane, video, camera, display, memory, ports;
        std::map<std::string, double> factors;
        std::optional<Unavailable> failure;
    };

    // Opens the energy report, subscribes and resolves the block layout;
    // called once at start-up.
    static Resolution resolve(std::shared_ptr<EnergyReport> report);

    // Energy per block since the previous reading; none for the first reading
    // after construction or resetBaseline(), without positive elapsed time,
    // or when the reading fails.
    std::optional<Sample> sample(Instant now);
    void resetBaseline();

    // The rules, open to tests.
    static Layout resolveLayout(const std::optional<std::vector<EnergyReport::Channel>>& snapshot);
    static std::set<std::string> numbered(const std::set<std::string>& names, std::string_view prefix);
    static std::optional<double> jouleFactor(const std::optional<std::string>& unitLabel);

    const Layout& layout() const { return layout_; }

private:
    ManagedPowerProvider(std::shared_ptr<EnergyReport> report, Layout layout);
    std::optional<std::map<std::string, double>> readCumulative();

    std::shared_ptr<EnergyReport> report_;
    Layout layout_;
    std::optional<std::map<std::string, double>> previous_;
    std::optional<Instant> previousAt_;
};

} // namespace vantorel
