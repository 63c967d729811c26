#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "core/platform/CoalitionSource.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/platform/linux/OpenFileCache.h"
#include "core/platform/linux/RootDir.h"

namespace vantorel {

// Coalitions from the cgroup v2 hierarchy: each cgroup is one group, its id
// the directory's inode (the kernel's cgroup id). Its counter is the CPU
// time of cpu.stat's usage_usec, which keeps the time of exited members; a
// process's own counter is its CPU time, so both are nanoseconds of CPU.
class LinuxCgroupCoalitions final : public CoalitionSource {
public:
    // Word of the usage record that holds the group's counter.
    static constexpr std::size_t counterWord = 11;

    // Group paths remembered at most; past it the oldest is forgotten.
    static constexpr std::size_t defaultKnownGroups = 8192;

    LinuxCgroupCoalitions(std::filesystem::path procRoot, std::filesystem::path cgroupRoot,
                          std::size_t knownGroups = defaultKnownGroups);
    // /sys/fs/cgroup when it is the unified hierarchy, else the unified
    // mount of a hybrid layout.
    static std::filesystem::path defaultCgroupRoot();

    bool hasCoalitions() override;
    std::vector<Listing> list() override;
    std::optional<UsageWords> usageWords(std::uint64_t cid) override;
    std::optional<std::uint64_t> coalitionID(std::int32_t pid) override;
    std::vector<std::int32_t> livePIDs() override;
    std::optional<std::uint64_t> processCounter(std::int32_t pid) override;

    // Wall time source for the non-empty time (tests pin it), ns since 1970.
    void setNowForTesting(std::int64_t nowNS) { fixedNowNS_ = nowNS; }

private:
    void walk(const std::string& relative, int depth, std::vector<Listing>& out);
    std::int64_t nowNS() const;
    void remember(std::uint64_t id, const std::string& relative);
    void forget(std::uint64_t id);

    struct Known {
        std::string path;
        std::uint64_t order = 0;
    };

    LinuxProcessTable processes_;
    RootDir cgroups_;
    std::size_t knownGroups_;
    std::map<std::uint64_t, Known> pathByID_;
    std::map<std::uint64_t, std::uint64_t> idByOrder_; // oldest registration first
    std::uint64_t nextOrder_ = 0;
    std::map<std::uint64_t, std::int64_t> birthByID_;
    // cpu.stat of the groups read at every sample, kept open (a bounded few:
    // the rest are opened at each read).
    OpenFileCache cpuStats_{256};
    std::optional<std::int64_t> fixedNowNS_;
    std::string buffer_;
};

} // namespace vantorel
