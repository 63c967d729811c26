#include <gtest/gtest.h>

#include "TreeCopy.h"
#include "core/platform/linux/DrmFdinfo.h"
#include "core/platform/linux/LinuxDrmGPUUsage.h"
#include "core/sensors/GPUProcessLedger.h"

using namespace vantorel;

namespace {
const std::string gpuFixtures = VANTOREL_FIXTURES;
std::vector<GPUUsageSource::Probe> probes(std::initializer_list<std::int32_t> pids, bool moved = true) {
    std::vector<GPUUsageSource::Probe> out;
    for (const auto pid : pids) out.push_back({pid, pid == 400 ? 2000u : pid == 401 ? 2100u : 0u, moved});
    return out;
}
} // namespace

TEST(DrmFdinfo, EngineTimesAddUpAndCapacitiesDoNot) {
    const auto i = DrmFdinfo::parse("pos:\t0\ndrm-driver:\ti915\ndrm-client-id:\t12\ndrm-pdev:\t0000:00:02.0\n"
                                    "drm-engine-render:\t300 ns\ndrm-engine-video:\t20 ns\n"
                                    "drm-engine-capacity-video:\t2\ndrm-cycles-rcs:\t99\ndrm-engine-bogus:\t5 us\n");
    ASSERT_TRUE(i);
    EXPECT_EQ(i->clientID, 12u);
    EXPECT_EQ(i->device, "0000:00:02.0");
    EXPECT_EQ(i->engineNS, 320u);
    EXPECT_TRUE(i->hasEngines);

    // A DRM client whose driver reports no engine time (cycles only).
    const auto cycles = DrmFdinfo::parse("drm-driver:\txe\ndrm-client-id:\t3\ndrm-cycles-rcs:\t99\n");
    ASSERT_TRUE(cycles);
    EXPECT_FALSE(cycles->hasEngines);
    // Not a DRM descriptor at all.
    EXPECT_FALSE(DrmFdinfo::parse("pos:\t0\nflags:\t02\nmnt_id:\t20\n"));
}

TEST(LinuxDrmGPUUsage, RecordedDescriptorsCountEachClientOnce) {
    LinuxDrmGPUUsage gpu(gpuFixtures + "/proc/desktop", gpuFixtures + "/sys/rapl");
    EXPECT_TRUE(gpu.hasAccelerator());
    const auto t = gpu.timeByPID(probes({1, 2, 100, 200, 300, 400, 401}));
    // 400 holds client 7 through two descriptors: once. 401 has two clients: they add.
    EXPECT_EQ(t, (std::map<std::int32_t, std::uint64_t>{{400, 5'001'000'000u}, {401, 2'500'000'000u}}));

    EXPECT_FALSE(LinuxDrmGPUUsage(gpuFixtures + "/proc/desktop", gpuFixtures + "/sys/no-rapl").hasAccelerator());
}

TEST(LinuxDrmGPUUsage, DescriptorsAreLookedUpAgainOnlyForProcessesThatRan) {
    TreeCopy proc("proc/desktop");
    LinuxDrmGPUUsage gpu(proc.path(), gpuFixtures + "/sys/rapl");
    EXPECT_EQ(gpu.timeByPID(probes({401})).at(401), 2'500'000'000u);

    // A new DRM descriptor of a process that did not run is not looked for...
    std::filesystem::create_symlink("/dev/dri/renderD128", proc.path() / "401/fd/8");
    proc.write("401/fdinfo/8", "drm-driver:\ti915\ndrm-client-id:\t10\ndrm-pdev:\t0000:00:02.0\n"
                               "drm-engine-render:\t1000 ns\n");
    // ...but the time of the known ones is read afresh.
    proc.write("401/fdinfo/5", "drm-driver:\ti915\ndrm-client-id:\t8\ndrm-pdev:\t0000:00:02.0\n"
                               "drm-engine-render:\t3000000000 ns\n");
    EXPECT_EQ(gpu.timeByPID(probes({401}, false)).at(401), 3'500'000'000u);
    EXPECT_EQ(gpu.timeByPID(probes({401}, true)).at(401), 3'500'001'000u);

    // The same pid with another start time is another process: looked up afresh.
    std::filesystem::remove(proc.path() / "401/fd/8");
    EXPECT_EQ(gpu.timeByPID({{401, 9999, false}}).at(401), 3'500'000'000u);
}

TEST(GPUProcessLedger, AvailabilityIsDecidedOnceAndAnEmptyMapIsNotUnavailability) {
    // A GPU whose driver gives no engine times: available, yet nothing to report.
    TreeCopy proc("proc/desktop");
    for (const auto* f : {"400/fdinfo/3", "400/fdinfo/4", "401/fdinfo/5", "401/fdinfo/6"})
        proc.write(f, "drm-driver:\txe\ndrm-client-id:\t1\ndrm-cycles-rcs:\t5\n");
    LinuxDrmGPUUsage source(proc.path(), gpuFixtures + "/sys/rapl");
    GPUProcessLedger ledger(source);
    EXPECT_TRUE(ledger.isAvailable());
    const auto t = ledger.timeByPID(probes({400, 401}));
    for (const auto& [pid, ns] : t) EXPECT_EQ(ns, 0u) << pid;

    LinuxDrmGPUUsage none(gpuFixtures + "/proc/desktop", gpuFixtures + "/sys/no-rapl");
    GPUProcessLedger without(none);
    EXPECT_FALSE(without.isAvailable());
    EXPECT_TRUE(without.timeByPID(probes({400, 401})).empty());
}
