// /proc/<pid>/cgroup text, systemd unit names and a cgroup's cpu.stat.
#include "FuzzTree.h"
#include "core/platform/linux/LinuxCgroupCoalitions.h"
#include "core/platform/linux/ProcCgroup.h"
#include "core/platform/linux/SystemdAppUnit.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchTree tree;
    // Three pieces: the /proc cgroup text, a unit name, and the scope's cpu.stat.
    const auto files = fuzz::pieces(data, size, 3);
    // Only the last path component is parsed as a unit name, e.g. "/user.slice/app-x.scope" yields
    // "app-x.scope".
    if (const auto path = ProcCgroup::unifiedPath(files[0])) {
        const auto slash = path->rfind('/');
        (void)SystemdAppUnit::parse(slash == std::string::npos ? *path : path->substr(slash + 1));
    }
    (void)SystemdAppUnit::parse(files[1]);
    // The tree is fixed except for pid 77's cgroup text and the scope's cpu.stat. hold() rewrites
    // only files whose text changed since the last input.
    const auto& root = tree.hold({{"proc/77/cgroup", files[0]},
                                  {"proc/77/stat", "77 (app) S 1 77 77 0 -1 0 0 0 0 0 5 5 0 0 20 0 1 0 100 0 0"},
                                  {"cgroup/cgroup.controllers", "cpu"},
                                  {"cgroup/user.slice/app-x.scope/cgroup.procs", "77\n"},
                                  {"cgroup/user.slice/app-x.scope/cpu.stat", files[2]}});
    LinuxCgroupCoalitions coalitions(root / "proc", root / "cgroup");
    // The listing and usage calls run only when the tree reads as having coalitions.
    if (coalitions.hasCoalitions()) {
        for (const auto& listing : coalitions.list()) (void)listing;
        if (const auto cid = coalitions.coalitionID(77)) (void)coalitions.usageWords(*cid);
        (void)coalitions.livePIDs();
        (void)coalitions.processCounter(77);
    }
    return 0;
}
