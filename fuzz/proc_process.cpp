// /proc/<pid>/stat, status, cgroup and cmdline of one process, and the line parser.
#include "FuzzTree.h"
#include "core/platform/linux/LinuxProcessTable.h"
#include "core/platform/linux/ProcStat.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchTree tree;
    // Five pieces: the process's stat, status, cgroup and cmdline, then the system-wide stat.
    const auto files = fuzz::pieces(data, size, 5);
    (void)ProcStat::parse(files[0]);
    // One process, 4242, directly under the root, with the system stat beside its folder.
    const auto& root = tree.hold({{"4242/stat", files[0]},
                                  {"4242/status", files[1]},
                                  {"4242/cgroup", files[2]},
                                  {"4242/cmdline", files[3]},
                                  {"stat", files[4]}});
    LinuxProcessTable table(root, 100);
    for (const auto pid : table.listPIDs()) {
        (void)table.counters(pid);
        (void)table.info(pid);
        (void)table.executablePath(pid);
    }
    (void)table.counters(4242);
    (void)table.info(4242);
    return 0;
}
