/*
 * Drives EnergyAggregationService::acBreakdown and groupedByEnergyNJ through the Live fixture. The
 * fixture records every liveness query and reports a group as running when any of its pids is 1 or
 * 2. The breakdown helper supplies defaults: a 20 W machine, a 30 W adapter, an 8 W floor, no chip
 * sample, five top rows and 42 measured seconds. Each test then changes only the arguments it
 * studies. The static namedShareOfPool and unnamedSplit are reached through the test-access type
 * T, and the expected watts are traced by hand from these defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AggregationTestSupport.h"

using namespace vantorel;
using namespace vantorel::testing_aggregation;
using T = EnergyAggregationServiceTestAccess;

namespace {
const double inf = std::numeric_limits<double>::infinity();
// Nanojoules in one watt-hour: 3600 s times 1e9 nJ per joule, used to turn Wh figures into the
// snapshots' energyNJ.
constexpr double njPerWh = 3600 * 1e9;

// The key goes through identify. The tests show a reverse-domain key ending up under a b: row ID,
// and a slash path under n: with its last path component.
ProcessUsageSnapshot snapshot(const std::string& key, std::int32_t pid, std::uint64_t energyNJ,
                              bool isSystem = false) {
    ProcessUsageSnapshot s;
    s.timestamp = origin;
    s.pid = pid;
    s.ppid = 1;
    identify(s, key);
    s.isSystem = isSystem;
    s.energyNJ = energyNJ;
    return s;
}

struct Live : ::testing::Test {
    std::shared_ptr<RecordingGrouping> grouping = std::make_shared<RecordingGrouping>();
    // Each liveness query as a (bundle IDs, pids) pair, in call order;
    // TopRowsAndTheRestInTheBaseline counts them.
    std::vector<std::pair<std::vector<std::string>, std::vector<std::int32_t>>> asked;
    std::set<std::int32_t> running{1, 2};
    // The callback answers true when any queried pid is in running, so only groups holding pid 1
    // or 2 come out as running.
    EnergyAggregationService service{grouping, [this](const std::vector<std::string>& ids,
                                                      const std::vector<std::int32_t>& pids) {
                                         asked.emplace_back(ids, pids);
                                         return std::any_of(pids.begin(), pids.end(),
                                                            [&](std::int32_t p) { return running.count(p) > 0; });
                                     }};

    std::optional<ACPowerBreakdown> breakdown(const std::vector<ProcessUsageSnapshot>& processes,
                                              const std::map<std::string, double>& accumulated = {},
                                              double machine = 20, double adapter = 30, double floor = 8,
                                              std::optional<ManagedPowerProvider::Sample> managed = std::nullopt,
                                              int topN = 5) {
        // The trailing 42 is the measured-seconds argument, echoed back as measuredSeconds.
        return service.acBreakdown(processes, accumulated, machine, adapter, floor, managed, topN, 42);
    }
    static std::vector<double> watts(const ACPowerBreakdown& b) {
        std::vector<double> out;
        for (const auto& r : b.rows) out.push_back(r.watts);
        return out;
    }
};
} // namespace

// Every case but the last yields no breakdown: an adapter below 1 W or not finite, a machine draw
// that is zero, negative or not finite, no processes, or processes that all report zero energy.
TEST_F(Live, NoBreakdownWithoutAMeasure) {
    const std::vector<ProcessUsageSnapshot> some{snapshot("com.example.a", 1, 3)};
    EXPECT_FALSE(breakdown(some, {}, 20, 0.5));
    EXPECT_FALSE(breakdown(some, {}, 20, inf));
    EXPECT_FALSE(breakdown(some, {}, 20, std::nan("")));
    EXPECT_FALSE(breakdown(some, {}, 0));
    EXPECT_FALSE(breakdown(some, {}, -3));
    EXPECT_FALSE(breakdown(some, {}, std::nan("")));
    EXPECT_FALSE(breakdown(some, {}, inf));
    EXPECT_FALSE(breakdown({}));
    EXPECT_FALSE(breakdown({snapshot("com.example.a", 1, 0), snapshot("com.example.b", 2, 0)}));
    // Accumulated energy that holds none of the sample's groups.
    EXPECT_FALSE(breakdown(some, {{"com.example.gone", 5}}));
    EXPECT_TRUE(breakdown(some, {}, 20, 1)); // an adapter of exactly 1 W counts
}

TEST_F(Live, RowsShareThePoolAboveTheFloor) {
    // 20 W machine, 8 W floor: pool fraction 0.6, pool 12 W.
    auto b = breakdown({snapshot("com.example.a", 1, 3), snapshot("com.example.b", 2, 1)});
    ASSERT_TRUE(b);
    // Weights 3 and 1 of 4 over the 12 W pool give 9 W and 3 W, largest first.
    EXPECT_EQ(watts(*b), (std::vector<double>{9, 3}));
    EXPECT_EQ(b->rows[0].id, "b:com.example.a");
    EXPECT_EQ(b->totalAppCount, 2);
    // The baseline is the machine draw minus what the rows take: 20 − 12 = 8 W.
    EXPECT_DOUBLE_EQ(b->baselineWatts, 8);
    EXPECT_EQ(b->graphicsWatts, 0);
    EXPECT_EQ(b->cpuWithoutOwnerWatts, 0);
    EXPECT_EQ(b->machineWatts, 20);
    EXPECT_EQ(b->adapterWatts, 30);
    EXPECT_EQ(b->measuredSeconds, 42);

    // The system group keeps its weight: weights 3, 1 and 2 of 6, its part goes to the baseline.
    b = breakdown({snapshot("com.example.a", 1, 3), snapshot("com.example.b", 2, 1),
                   snapshot("/usr/sbin/daemon", 3, 2, true)});
    ASSERT_TRUE(b);
    EXPECT_EQ(watts(*b), (std::vector<double>{6, 2}));
    // The system group gets no application row and is not counted.
    EXPECT_EQ(b->totalAppCount, 2);
    // The 8 W floor plus the system group's 4 W share of the pool.
    EXPECT_DOUBLE_EQ(b->baselineWatts, 12);
}

TEST_F(Live, PoolFractionAtTheEdges) {
    const std::vector<ProcessUsageSnapshot> one{snapshot("com.example.a", 1, 3)};
    struct Case {
        double floor, expectedWatts;
    };
    // With one row the whole pool is its own, so the row shows 20 times the pool fraction. Floors
    // of 20 W, 25 W and NaN pin it at 1 W, and floors of 0 W and −5 W at 19 W, so the fraction
    // stays within 0.05 to 0.95.
    for (const auto& c : {Case{20, 1}, Case{25, 1}, Case{0, 19}, Case{-5, 19}, Case{std::nan(""), 1}}) {
        const auto b = breakdown(one, {}, 20, 30, c.floor);
        ASSERT_TRUE(b) << c.floor;
        EXPECT_NEAR(b->rows.at(0).watts, c.expectedWatts, 1e-12) << c.floor;
    }
}

TEST_F(Live, ChipCountersSplitWhatNoProcessExplains) {
    // cpu 0.004 Wh, gpu 0.002 Wh; the processes explain 0.003 Wh: named share 0.5.
    const ManagedPowerProvider::Sample managed{.cpuWh = 0.004, .gpuWh = 0.002, .aneWh = 0};
    const auto b = breakdown({snapshot("com.example.a", 1, static_cast<std::uint64_t>(0.002 * njPerWh)),
                              snapshot("com.example.b", 2, static_cast<std::uint64_t>(0.001 * njPerWh))},
                             {}, 20, 30, 8, managed);
    ASSERT_TRUE(b);
    // A named share of 0.5 on the 12 W pool leaves 6 W for the rows, split 2:1.
    EXPECT_NEAR(b->rows.at(0).watts + b->rows.at(1).watts, 6, 1e-9);
    EXPECT_NEAR(b->rows.at(0).watts, 4, 1e-9);
    // The other 6 W split by unowned counters: GPU 0.002 Wh against CPU 0.004 − 0.003 = 0.001 Wh,
    // giving 4 W graphics and 2 W CPU without owner.
    EXPECT_NEAR(b->graphicsWatts, 4, 1e-9);
    EXPECT_NEAR(b->cpuWithoutOwnerWatts, 2, 1e-9);
    // The machine's 20 W minus the 6 W the rows take.
    EXPECT_NEAR(b->baselineWatts, 14, 1e-9);
    EXPECT_LE(b->graphicsWatts + b->cpuWithoutOwnerWatts, b->baselineWatts);
}

TEST_F(Live, NamedShareAndUnnamedSplit) {
    using M = ManagedPowerProvider::Sample;
    const double wh = njPerWh; // 1 Wh in nanojoules
    struct ShareCase {
        std::optional<M> managed;
        double visibleWh, expected;
    };
    // No sample or an all-zero one names the whole pool. With cpu 4 and gpu 2 Wh, 3 Wh visible
    // gives 3/6, and 9 Wh visible gives 4/6, as if held to the 4 Wh CPU counter. Nothing visible,
    // or a negative CPU counter, gives 0.
    for (const auto& c : {ShareCase{std::nullopt, 1, 1}, ShareCase{M{}, 1, 1}, ShareCase{M{.cpuWh = 4, .gpuWh = 2}, 3, 0.5},
                          ShareCase{M{.cpuWh = 4, .gpuWh = 2}, 9, 4.0 / 6}, ShareCase{M{.cpuWh = 4, .aneWh = 4}, 0, 0},
                          ShareCase{M{.cpuWh = -1, .gpuWh = 2}, 1, 0}})
        EXPECT_NEAR(T::namedShareOfPool(c.managed, c.visibleWh * wh), c.expected, 1e-12) << c.visibleWh;

    struct SplitCase {
        std::optional<M> managed;
        double visibleWh, graphics, cpu;
    };
    // The 6 W unnamed pool is split as graphics (GPU plus ANE) against CPU energy no process
    // accounts for. No sample, an empty one, or both parts zero send all 6 W to graphics. With cpu
    // 4, ane 2 and nothing visible, the split is 2 W and 4 W.
    for (const auto& c : {SplitCase{std::nullopt, 1, 6, 0}, SplitCase{M{}, 1, 6, 0},
                          SplitCase{M{.cpuWh = 4, .gpuWh = 2}, 3, 4, 2},
                          SplitCase{M{.cpuWh = 4}, 5, 6, 0}, // every CPU joule owned, no graphics: d is 0
                          SplitCase{M{.cpuWh = 4, .aneWh = 2}, 0, 2, 4}}) {
        const auto [graphics, cpu] = T::unnamedSplit(c.managed, c.visibleWh * wh, 6);
        EXPECT_NEAR(graphics, c.graphics, 1e-9) << c.visibleWh;
        EXPECT_NEAR(cpu, c.cpu, 1e-9) << c.visibleWh;
    }
}

// An infinite CPU counter gives the same result as no sample: 9 W and 3 W, with nothing in
// graphics or CPU without owner.
TEST_F(Live, ChipSampleThatIsNotFiniteCountsAsAbsent) {
    const ManagedPowerProvider::Sample broken{.cpuWh = inf, .gpuWh = 0.002, .aneWh = 0};
    const auto b = breakdown({snapshot("com.example.a", 1, 3), snapshot("com.example.b", 2, 1)}, {}, 20, 30, 8,
                             broken);
    ASSERT_TRUE(b);
    EXPECT_EQ(watts(*b), (std::vector<double>{9, 3}));
    EXPECT_EQ(b->graphicsWatts, 0);
    EXPECT_EQ(b->cpuWithoutOwnerWatts, 0);
}

TEST_F(Live, AccumulatedEnergyWeighsTheRows) {
    const std::vector<ProcessUsageSnapshot> sample{snapshot("com.example.a", 1, 3), snapshot("com.example.b", 2, 1),
                                                   snapshot("com.example.c", 3, 5)};
    // c used energy in this sample but has nothing accumulated: no row; b weighs 3 of 4.
    auto b = breakdown(sample, {{"b:com.example.a", 1}, {"b:com.example.b", 3}, {"b:com.example.gone", 100}});
    ASSERT_TRUE(b);
    ASSERT_EQ(b->rows.size(), 2u);
    // b's accumulated 3 of 4 gives it 9 of the 12 W pool. The gone key matches no sampled group
    // and is ignored.
    EXPECT_EQ(b->rows[0].id, "b:com.example.b");
    EXPECT_DOUBLE_EQ(b->rows[0].watts, 9);
    EXPECT_DOUBLE_EQ(b->rows[1].watts, 3);
    EXPECT_EQ(b->totalAppCount, 2);

    // A sum that is not finite weighs nothing rather than turning every row into not-a-number.
    b = breakdown(sample, {{"b:com.example.a", 1}, {"b:com.example.b", std::nan("")}, {"b:com.example.c", inf}});
    ASSERT_TRUE(b);
    ASSERT_EQ(b->rows.size(), 1u);
    // Only a keeps a finite weight, so it takes the whole 12 W pool.
    EXPECT_DOUBLE_EQ(b->rows[0].watts, 12);
    // Accumulated values that are only negative or zero leave nothing to weigh, so there is no
    // breakdown.
    EXPECT_FALSE(breakdown(sample, {{"b:com.example.a", -1}, {"b:com.example.b", 0}}));
}

TEST_F(Live, TopRowsAndTheRestInTheBaseline) {
    std::vector<ProcessUsageSnapshot> eight;
    // Energies run from 8 down to 1 nJ (sum 36) on pids 1 to 8.
    for (int i = 0; i < 8; ++i) eight.push_back(snapshot("com.example.app" + std::to_string(i), i + 1, 8 - i));
    const auto b = breakdown(eight);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->rows.size(), 5u);
    EXPECT_EQ(b->totalAppCount, 8);
    double shown = 0;
    for (const auto& r : b->rows) shown += r.watts;
    // The top five weigh 30 of 36, so the rows show 12 × 30 / 36 = 10 W and the baseline keeps the
    // other 10 W.
    EXPECT_NEAR(shown, 12.0 * (8 + 7 + 6 + 5 + 4) / 36, 1e-9);
    EXPECT_NEAR(b->baselineWatts, 20 - shown, 1e-9);
    // Liveness is asked for every row, before the cut.
    EXPECT_EQ(asked.size(), 8u);
    EXPECT_TRUE(b->rows[0].isRunning);  // pid 1
    EXPECT_FALSE(b->rows[2].isRunning); // pid 3

    // A topN of 0 shows no rows yet still counts all eight apps, and the baseline takes the full
    // 20 W. A negative topN likewise yields no rows.
    const auto none = breakdown(eight, {}, 20, 30, 8, std::nullopt, 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->rows.empty());
    EXPECT_EQ(none->totalAppCount, 8);
    EXPECT_DOUBLE_EQ(none->baselineWatts, 20);
    EXPECT_TRUE(breakdown(eight, {}, 20, 30, 8, std::nullopt, -1)->rows.empty());
}

TEST_F(Live, EqualWattsInIdentifierOrder) {
    const auto b = breakdown({snapshot("com.example.zeta", 1, 2), snapshot("com.example.alpha", 2, 2),
                              snapshot("/usr/bin/tool", 3, 2), snapshot("com.example.top", 4, 3)});
    ASSERT_TRUE(b);
    std::vector<std::string> ids;
    for (const auto& r : b->rows) ids.push_back(r.id);
    // The 3 nJ group leads. The three 2 nJ groups tie on watts and follow in ascending ID order,
    // which puts the b: IDs before n:tool.
    EXPECT_EQ(ids, (std::vector<std::string>{"b:com.example.top", "b:com.example.alpha", "b:com.example.zeta",
                                             "n:tool"}));
}

TEST_F(Live, RowsCarryTheirMembers) {
    const auto b = breakdown({snapshot("com.example.a", 7, 3), snapshot("com.example.a", 8, 1),
                              snapshot("/usr/bin/tool", 9, 1)});
    ASSERT_TRUE(b);
    ASSERT_EQ(b->rows.size(), 2u);
    // Two processes with one bundle key form one row that lists the bundle ID once per process,
    // with pids 7 and 8. A path-only row has no bundle IDs.
    EXPECT_EQ(b->rows[0].bundleIDs, (std::vector<std::string>{"com.example.a", "com.example.a"}));
    EXPECT_EQ(b->rows[0].pids, (std::vector<std::int32_t>{7, 8}));
    EXPECT_TRUE(b->rows[1].bundleIDs.empty());
    EXPECT_EQ(b->rows[1].pids, std::vector<std::int32_t>{9});
    // Neither 7 nor 8 is in running.
    EXPECT_FALSE(b->rows[0].isRunning);
}

TEST_F(Live, GroupedInNanojoules) {
    ProcessUsageSnapshot tool = snapshot("/usr/libexec/tool", 5, 1'500);
    tool.ppid = 44;
    tool.ownerPath = "/opt/owner";
    ProcessUsageSnapshot app = snapshot("com.example.a", 6, 2'000);
    app.timestamp = origin.addingSeconds(9);
    // The grouping receives one consumer per snapshot with energy in nanojoules, and
    // RecordingGrouping keeps the last list it was given.
    const auto groups = service.groupedByEnergyNJ({tool, app});
    ASSERT_EQ(groups.size(), 2u); // a parent group and a bundle group
    const auto& consumers = grouping->lastConsumers;
    ASSERT_EQ(consumers.size(), 2u);
    // Without a bundle identifier the path is the identifier and its last component the name.
    EXPECT_EQ(consumers[0].id, "/usr/libexec/tool");
    EXPECT_EQ(consumers[0].name, "tool");
    EXPECT_EQ(consumers[0].ppid, 44);
    EXPECT_EQ(consumers[0].ownerPath, "/opt/owner");
    EXPECT_EQ(consumers[0].energy, 1'500);
    // Live consumers carry no minutes-saved estimate.
    EXPECT_EQ(consumers[0].estimatedMinutesSaved, 0);
    EXPECT_EQ(consumers[1].id, "com.example.a");
    EXPECT_EQ(consumers[1].name, "com.example.a");
    EXPECT_EQ(consumers[1].timestamp, origin.addingSeconds(9));
    // An empty sample gives no groups.
    EXPECT_TRUE(service.groupedByEnergyNJ({}).empty());
}
