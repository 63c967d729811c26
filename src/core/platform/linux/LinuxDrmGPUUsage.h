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
// time, and looked up again only when the process ran since the last read.
class LinuxDrmGPUUsage final : public GPUUsageSource {
public:
    LinuxDrmGPUUsage(std::filesystem::path procRoot, std::filesystem::path sysRoot);

    bool hasAccelerator() override;
    std::map<std::int32_t, std::uint64_t> timeByPID(const std::vector<Probe>& processes) override;

private:
    struct Known {
        std::uint64_t startTicks = 0;
        std::vector<int> fds;
        bool stale = true;
    };
    void rescan(std::int32_t pid, Known& known);

    RootDir proc_;
    RootDir sys_;
    std::map<std::int32_t, Known> known_;
    std::string buffer_;
};

} // namespace vantorel
