#include <gtest/gtest.h>

#include "PipelineFakes.h"
#include "core/ScriptedPowerSupplyTree.h"
#include "core/platform/linux/SysfsPowerSupply.h"
#include "core/sensors/BatteryProvider.h"

using namespace vantorel;
using namespace std::chrono_literals;
using vantorel::testing::ScriptedPowerSupplyTree;

namespace {

// A laptop whose sysfs tree the test rewrites every 10 s: 10 minutes charging
// at 20 W, then unplugged and drawing 8 W for 10 minutes, read through the
// real sysfs backend and battery provider by the real loop.
TEST(PipelineUnplug, SmoothedWattsAppearWithinOneTickAndStay) {
    fakes::Machine m;
    ScriptedPowerSupplyTree tree;
    tree.write("AC/type", "Mains");
    tree.write("BAT0/type", "Battery");
    tree.micro("BAT0/charge_full", 4.5);
    tree.micro("BAT0/charge_full_design", 5);
    SysfsPowerSupply sysfs(tree.root(), 0ms, m.clock);
    MemoryPreferences defaults;
    BatteryProvider provider(defaults, sysfs, sysfs, m.clock, EnergyModeProvider("/nonexistent"));
    m.batteryProvider = &provider;

    double ah = 3.0;
    std::int64_t step = 0;
    const auto machineRuns = [&](bool mains) {
        const double volts = (mains ? 12.4 : 11.9) + (step++ % 3) * 0.01;
        const double amps = (mains ? 20.0 : 8.0) / volts;
        ah += (mains ? amps : -amps) * 10 / 3600;
        tree.write("AC/online", mains ? "1" : "0");
        tree.write("BAT0/status", mains ? "Charging" : "Discharging");
        tree.micro("BAT0/charge_now", ah);
        tree.micro("BAT0/current_now", amps);
        tree.micro("BAT0/voltage_now", volts);
        m.run(10);
    };

    auto pipeline = m.makePipeline();
    pipeline->start();
    for (int i = 0; i < 60; ++i) machineRuns(true);
    ASSERT_EQ(m.live.current()->powerSource, PowerSource::ac);

    std::vector<std::optional<double>> afterUnplug;
    std::optional<Instant> lastPublished = m.live.current()->snapshot.timestamp;
    for (int i = 0; i < 60; ++i) {
        machineRuns(false);
        const auto live = m.live.current();
        ASSERT_TRUE(live);
        if (live->snapshot.timestamp == lastPublished) continue;
        lastPublished = live->snapshot.timestamp;
        afterUnplug.push_back(live->smoothedWatts);
    }
    ASSERT_GE(afterUnplug.size(), 50u);
    // The tick that sees the unplug may still carry the mains figures; the next one may not.
    for (std::size_t i = 1; i < afterUnplug.size(); ++i) {
        ASSERT_TRUE(afterUnplug[i]) << "tick " << i << " after the unplug";
        EXPECT_GT(*afterUnplug[i], 0) << i;
    }
    pipeline->stop();
}

} // namespace
