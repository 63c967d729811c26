#pragma once

#include <filesystem>
#include <string>

#include "core/platform/ProcessTable.h"
#include "core/support/Clock.h"
#include "core/platform/linux/OpenFileCache.h"
#include "core/platform/linux/ProcStat.h"
#include "core/platform/linux/RootDir.h"

namespace vantorel {

// The process table from /proc (or a recorded copy of it).
class LinuxProcessTable final : public ProcessTable {
public:
    // `ticksPerSecond` 0 takes the system's clock tick (USER_HZ).
    explicit LinuxProcessTable(std::filesystem::path procRoot = "/proc", long ticksPerSecond = 0,
                               const Clock& clock = SystemClock::shared());

    std::vector<std::int32_t> listPIDs() override;
    std::optional<ProcessCounters> counters(std::int32_t pid) override;
    // The target of exe (without " (deleted)"); where exe cannot be read
    // (another user's process), an absolute argv[0] from cmdline.
    std::optional<std::string> executablePath(std::int32_t pid) override;
    std::optional<ProcessInfo> info(std::int32_t pid) override;

    std::optional<ProcStat> stat(std::int32_t pid);
    // How many /proc/<pid>/stat files stay open between samples: on a
    // machine with thousands of processes the rest are opened at each read.
    static constexpr std::size_t keptStatFiles = 1024;
    std::size_t keptFiles() const { return statFiles_.size(); }
    // The process's cgroup v2 path.
    std::optional<std::string> cgroupPath(std::int32_t pid);
    std::uint64_t ticksToNS(std::uint64_t ticks) const;
    const RootDir& root() const { return root_; }

private:
    RootDir root_;
    long ticksPerSecond_;
    // The boot time in wall seconds moves with every step of the wall clock:
    // it is read again when wall time minus time since boot has moved.
    void refreshBootTime();
    const Clock& clock_;
    std::optional<std::int64_t> bootTimeSeconds_;
    std::optional<std::int64_t> bootReadAtOffsetMS_;
    // /proc/<pid>/stat of the processes listed last, kept open.
    OpenFileCache statFiles_{keptStatFiles};
    std::string buffer_;
};

} // namespace vantorel
