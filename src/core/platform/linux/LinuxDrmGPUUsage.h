#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/GPUUsageSource.h"
#include "core/platform/linux/RootDir.h"

namespace vantorel {

// GPU busy time from the DRM usage keys of /proc/<pid>/fdinfo. Which
// descriptors of a process are DRM devices is remembered per pid and start
// time, and looked up again only when the process ran since the last read;
// on procfs, which gives a process's number of descriptors as the size of
// its fd directory, only when that number changed too (and at least every
// `rescanEvery` checks).
class LinuxDrmGPUUsage final : public GPUUsageSource {
public:
    static constexpr int rescanEvery = 16;

    LinuxDrmGPUUsage(std::filesystem::path procRoot, std::filesystem::path sysRoot);

    bool hasAccelerator() override;
    std::map<std::int32_t, std::uint64_t> timeByPID(const std::vector<Probe>& processes) override;

private:
    struct Known {
        std::uint64_t startTicks = 0;
        std::vector<int> fds;
        bool stale = true;
        std::int64_t descriptorCount = 0; // at the last scan; 0 when not known
        int checksSinceScan = 0;
    };
    void rescan(std::int32_t pid, Known& known);

    RootDir proc_;
    RootDir sys_;
    bool countsDescriptors_ = false;
    std::map<std::int32_t, Known> known_;
    std::string buffer_;
};

} // namespace vantorel
