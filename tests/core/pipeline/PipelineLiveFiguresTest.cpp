#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "PipelineFakes.h"
#include "core/pipeline/EnergyImpactGroupingService.h"

using namespace vantorel;
using fakes::Machine;

// The live figures with the real grouping and aggregation.
namespace {
Duration liveSeconds(double s) { return durationFromSeconds(s); }

struct LivenessCalls {
    int calls = 0;
    std::vector<std::vector<std::int32_t>> pids;
};

// Real grouping; a liveness check that answers "running" for even pids.
void useRealAggregation(Machine& m, std::shared_ptr<LivenessCalls> calls = std::make_shared<LivenessCalls>()) {
    m.aggregation = EnergyAggregationService(std::make_shared<EnergyImpactGroupingService>(),
                                             [calls](const std::vector<std::string>&, const std::vector<std::int32_t>& pids) {
                                                 ++calls->calls;
                                                 calls->pids.push_back(pids);
                                                 return !pids.empty() && pids.front() % 2 == 0;
                                             });
}

// Each process becomes an application of its own, with energy in the given proportions.
void applications(Machine& m, std::vector<double> weights) {
    m.usage.processCount = static_cast<int>(weights.size());
    m.usage.edit = [weights](std::vector<ProcessUsageSnapshot>& processes) {
        for (std::size_t i = 0; i < processes.size(); ++i) {
            processes[i].bundleID = "org.example.App" + std::to_string(i);
            processes[i].energyNJ = static_cast<std::uint64_t>(static_cast<double>(processes[i].energyNJ) * weights[i]);
        }
    };
}

// Mains readings whose meter averages start with the reading itself.
void freshMains(Machine& m) {
    m.battery.script = [](Instant now) {
        auto b = fakes::onMains();
        b.measuredSince = now;
        return std::optional(b);
    };
}

double sum(const std::vector<ACPowerBreakdown::Row>& rows) {
    return std::accumulate(rows.begin(), rows.end(), 0.0, [](double s, const auto& r) { return s + r.watts; });
}
double sum(const LiveShares& shares) {
    return std::accumulate(shares.items.begin(), shares.items.end(), 0.0,
                           [](double s, const auto& i) { return s + i.consumedFraction; });
}
} // namespace

TEST(PipelineLiveFigures, WatchedMainsPublishesABreakdownOnEveryTick) {
    Machine m;
    auto calls = std::make_shared<LivenessCalls>();
    useRealAggregation(m, calls);
    applications(m, {8, 7, 6, 5, 4, 3, 2, 1});
    m.battery.next = fakes::onMains(); // load 12 W, adapter 30 W
    m.visibility.visible = true;
    auto p = m.makePipeline();
    p->start();
    m.drain();
    EXPECT_TRUE(m.liveSample.breakdowns.empty()); // the sampler's baseline

    m.scheduler.advance(liveSeconds(10));
    EXPECT_TRUE(m.liveSample.breakdowns.empty()); // posted to the main thread, not called
    m.drain();
    ASSERT_EQ(m.liveSample.breakdowns.size(), 1u);
    const auto& [b, at] = m.liveSample.breakdowns.back();
    EXPECT_EQ(at, m.clock.now());
    EXPECT_DOUBLE_EQ(b.machineWatts, 12);
    EXPECT_DOUBLE_EQ(b.adapterWatts, 30);
    EXPECT_DOUBLE_EQ(b.measuredSeconds, 10);
    ASSERT_EQ(b.rows.size(), 5u);
    EXPECT_EQ(b.totalAppCount, 8);
    EXPECT_EQ(b.rows.front().id, "b:org.example.App0");
    for (std::size_t i = 1; i < b.rows.size(); ++i) EXPECT_GT(b.rows[i - 1].watts, b.rows[i].watts);
    // The prior floor of 7.5 W leaves a pool of 4.5 W, all named without chip counters.
    const double pool = 12 - 7.5;
    EXPECT_NEAR(b.rows.front().watts, pool * 8 / 36, 1e-9);
    EXPECT_NEAR(sum(b.rows) + b.baselineWatts, 12, 1e-9);
    EXPECT_EQ(b.rows.front().pids, std::vector<std::int32_t>{100});
    EXPECT_TRUE(b.rows.front().isRunning);
    EXPECT_FALSE(b.rows[1].isRunning);
    EXPECT_EQ(calls->calls, 8); // every application is asked, before the cut

    m.run(30);
    ASSERT_EQ(m.liveSample.breakdowns.size(), 4u);
    EXPECT_DOUBLE_EQ(m.liveSample.breakdowns.back().first.measuredSeconds, 40);
    // The popover opening asks for an immediate tick, which publishes too.
    m.clock.advance(liveSeconds(3));
    ASSERT_TRUE(m.visibility.hook);
    m.visibility.hook();
    m.drain();
    EXPECT_EQ(m.liveSample.watchers.size(), 1u);
    EXPECT_EQ(m.liveSample.breakdowns.size(), 5u);
}

TEST(PipelineLiveFigures, NoBreakdownFromAnIncompleteOrStaleReading) {
    struct Case {
        const char* name;
        bool dropAdapter;
        bool dropLoad;
        bool averagesFromBattery; // the meter's averages began before mains was admitted
        bool published;
    };
    const Case cases[] = {
        {"a fresh, complete reading", false, false, false, true},
        {"no adapter watts", true, false, false, false},
        {"no machine load", false, true, false, false},
        {"averages from before the change", false, false, true, false},
    };
    for (const auto& c : cases) {
        Machine m;
        useRealAggregation(m);
        applications(m, {1, 1});
        m.battery.next = fakes::discharging(10);
        m.visibility.visible = true;
        auto p = m.makePipeline();
        p->start();
        m.run(20);
        m.battery.next.reset();
        const Instant unplugged = m.clock.now().addingSeconds(-5);
        m.battery.script = [&](Instant now) {
            auto b = fakes::onMains();
            if (c.dropAdapter) b.adapterDeliveredWatts.reset();
            if (c.dropLoad) b.systemLoadWatts.reset();
            b.measuredSince = c.averagesFromBattery ? unplugged : now;
            return std::optional(b);
        };
        p->notePowerSourceEvent();
        m.run(1.5);
        ASSERT_EQ(p->powerGate().source, PowerSource::ac) << c.name;
        const auto before = m.usage.fetches;
        m.run(30);
        EXPECT_EQ(m.usage.fetches - before, 3) << c.name; // sampled on every tick all the same
        EXPECT_EQ(!m.liveSample.breakdowns.empty(), c.published) << c.name;
    }
}

TEST(PipelineLiveFigures, WhileAWindowIsOpenOnlyTheCollectionsMoveTheShares) {
    Machine m;
    useRealAggregation(m);
    applications(m, {3, 1});
    m.battery.next = fakes::discharging(10); // 2.5 W above the prior floor: a collection every 27 s
    m.visibility.visible = true;
    auto p = m.makePipeline();
    p->start();
    while (!p->currentWindow()) m.run(10);
    const auto fetches = m.usage.fetches;
    const auto published = m.liveSample.shares.size();
    const auto ticks = m.battery.fetches;
    m.run(60);
    EXPECT_EQ(m.battery.fetches - ticks, 6);
    const int collections = m.usage.fetches - fetches;
    EXPECT_EQ(collections, 2); // no live sample between them
    EXPECT_EQ(m.liveSample.shares.size() - published, 2u);
    const auto& shares = m.liveSample.shares.back().first;
    ASSERT_EQ(shares.items.size(), 2u);
    EXPECT_EQ(shares.items[0].id, "b:org.example.App0");
    EXPECT_NEAR(shares.items[0].consumedFraction, 3 * shares.items[1].consumedFraction, 1e-9);
    EXPECT_NEAR(sum(shares), shares.poolFraction, 1e-12);
    EXPECT_EQ(m.liveSample.clears, 0);
}

TEST(PipelineLiveFigures, WithoutADischargeRateTheSharesMoveButNothingIsAccounted) {
    Machine m;
    useRealAggregation(m);
    applications(m, {1, 1, 2});
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    m.run(30); // a first accounted sample sets the floor
    ASSERT_TRUE(p->lastFloorWatts());
    const auto floor = *p->lastFloorWatts();
    const auto writes = m.memoryStore.writes.size();
    const auto window = p->currentWindow();

    // From here on the controller gives no discharge rate; the machine's load is known.
    m.battery.next->dischargeRate.reset();
    m.battery.next->systemLoadWatts = 10;
    m.visibility.visible = false; // collections alone feed the shares
    const auto published = m.liveSample.shares.size();
    m.run(90);
    EXPECT_GT(m.liveSample.shares.size(), published);
    EXPECT_EQ(m.memoryStore.writes.size(), writes);
    EXPECT_EQ(p->currentWindow(), window);
    EXPECT_EQ(p->lastFloorWatts(), floor);
    EXPECT_EQ(m.liveSample.shares.back().first.items.front().id, "b:org.example.App2");
}

TEST(PipelineLiveFigures, WatchedBatteryWithoutAWindowPublishesSharesAfterEverySample) {
    Machine m;
    useRealAggregation(m);
    applications(m, {1, 3});
    auto reading = fakes::discharging(10);
    reading.dischargeRate.reset(); // no window ever opens
    reading.systemLoadWatts = 10;  // over the prior floor of 7.5 W: a pool of 0.25
    m.battery.next = reading;
    m.visibility.visible = true;
    auto p = m.makePipeline();
    p->start();
    m.run(30);
    ASSERT_FALSE(p->currentWindow());
    // Collections and live samples alike, one per tick after the baseline.
    ASSERT_EQ(m.liveSample.shares.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [shares, at] = m.liveSample.shares[i];
        EXPECT_DOUBLE_EQ(shares.measuredSeconds, 10.0 * static_cast<double>(i + 1));
        EXPECT_NEAR(shares.poolFraction, 0.25, 1e-12);
        EXPECT_NEAR(sum(shares), 0.25, 1e-12);
        EXPECT_EQ(shares.totalGroups, 2);
    }
    EXPECT_NEAR(m.liveSample.shares.back().first.items.front().consumedFraction, 0.25 * 0.75, 1e-12);
}

TEST(PipelineLiveFigures, AChangeOfSourceStartsBothAccumulatorsAfresh) {
    // On battery: the shares' measured seconds start again after a trip through mains.
    {
        Machine m;
        useRealAggregation(m);
        applications(m, {1, 1});
        auto reading = fakes::discharging(10);
        reading.dischargeRate.reset();
        m.battery.next = reading;
        m.visibility.visible = true;
        auto p = m.makePipeline();
        p->start();
        m.run(30);
        ASSERT_DOUBLE_EQ(m.liveSample.shares.back().first.measuredSeconds, 30);
        m.battery.next = fakes::onMains();
        p->notePowerSourceEvent();
        m.run(1.5);
        m.battery.next = reading;
        m.run(8.5); // back on battery at the timer's tick: the sampler's baseline
        m.run(10);
        EXPECT_DOUBLE_EQ(m.liveSample.shares.back().first.measuredSeconds, 10);
    }
    // On mains: weights gathered before a trip on battery no longer count.
    {
        Machine m;
        useRealAggregation(m);
        std::vector<double> weights{9, 1};
        m.usage.processCount = 2;
        m.usage.edit = [&weights](std::vector<ProcessUsageSnapshot>& processes) {
            for (std::size_t i = 0; i < processes.size(); ++i) {
                processes[i].bundleID = "org.example.App" + std::to_string(i);
                processes[i].energyNJ = static_cast<std::uint64_t>(static_cast<double>(processes[i].energyNJ) * weights[i]);
            }
        };
        freshMains(m);
        m.visibility.visible = true;
        auto p = m.makePipeline();
        p->start();
        m.run(60);
        ASSERT_FALSE(m.liveSample.breakdowns.empty());
        const auto& before = m.liveSample.breakdowns.back().first;
        EXPECT_NEAR(before.rows[0].watts, 9 * before.rows[1].watts, 1e-9);

        m.battery.script = nullptr;
        m.battery.next = fakes::discharging(10);
        p->notePowerSourceEvent();
        m.run(10);
        weights = {1, 1};
        freshMains(m);
        p->notePowerSourceEvent();
        m.run(1.5); // confirmed: the first mains sample after the change
        m.run(10);
        const auto& after = m.liveSample.breakdowns.back().first;
        ASSERT_EQ(after.rows.size(), 2u);
        EXPECT_NEAR(after.rows[0].watts, after.rows[1].watts, 1e-9);
    }
}
