#include <gtest/gtest.h>

#include <cmath>

#include "core/ScriptedPowerSupplyTree.h"
#include "core/platform/linux/SysfsPowerSupply.h"
#include "core/sensors/BatteryProvider.h"

using namespace vantorel;
using namespace std::chrono_literals;
using vantorel::testing::ScriptedPowerSupplyTree;

namespace {

// The provider over a scripted sysfs tree, on virtual time.
struct SysfsRig {
    ManualClock clock;
    MemoryPreferences defaults;
    ScriptedPowerSupplyTree tree;
    SysfsPowerSupply sysfs{tree.root(), 0ms, clock};
    std::unique_ptr<BatteryProvider> provider;

    SysfsRig() {
        tree.write("AC/type", "Mains");
        tree.write("AC/online", "0");
        tree.write("BAT0/type", "Battery");
        tree.write("BAT0/status", "Discharging");
        tree.micro("BAT0/energy_full", 55);
        tree.micro("BAT0/energy_full_design", 60);
        tree.micro("BAT0/voltage_min_design", 11.1);
    }
    std::optional<BatterySnapshot> fetch() {
        if (!provider)
            provider = std::make_unique<BatteryProvider>(defaults, sysfs, sysfs, clock, EnergyModeProvider("/nonexistent"));
        return provider->fetch(clock.now(), Uuid::random());
    }
};

// Two hours at 10 W while the pack sags from 12.6 V to 11.4 V with 50 mV of
// noise on every reading: the energy used is the gauge's, and the held
// figure never ratchets below it.
TEST(BatteryProviderOnSysfs, EnergyUnitPackKeepsTheGaugesWattHoursThroughAVoltageSag) {
    SysfsRig rig;
    const double startWh = 50;
    std::optional<double> firstWh, lastWh, lastHeld;
    for (int minute = 0; minute <= 120; ++minute) {
        const double gaugeWh = startWh - 10.0 * minute / 60.0;
        const double volts = 12.6 - 1.2 * minute / 120.0 + (minute % 2 ? 0.05 : -0.05);
        rig.tree.micro("BAT0/energy_now", gaugeWh);
        rig.tree.micro("BAT0/voltage_now", volts);
        rig.tree.micro("BAT0/power_now", 10);
        auto s = rig.fetch();
        ASSERT_TRUE(s && s->rawRemainingWh && s->remainingWh) << minute;
        if (!firstWh) firstWh = s->rawRemainingWh;
        if (lastHeld) {
            EXPECT_LE(*s->remainingWh, *lastHeld + 1e-9) << minute;
        }
        lastWh = s->rawRemainingWh;
        lastHeld = s->remainingWh;
        rig.clock.advance(60s);
    }
    const double gaugeUsed = 20.0;
    EXPECT_NEAR(*firstWh - *lastWh, gaugeUsed, 0.005 * gaugeUsed);
    EXPECT_NEAR(*firstWh - *lastHeld, gaugeUsed, 0.005 * gaugeUsed);
    EXPECT_NEAR(*lastWh, 30.0, 0.05);
}

// The gauge stamp behind measuredSince: readings whose figures have not moved
// keep the stamp; the first reading after a move is stamped with its instant,
// and measuredSince is then the stamp before it.
TEST(BatteryProviderOnSysfs, TheGaugeStampMovesOnlyWithThePacksFigures) {
    SysfsRig rig;
    rig.tree.micro("BAT0/energy_now", 40);
    rig.tree.micro("BAT0/voltage_now", 12);
    rig.tree.micro("BAT0/power_now", 8);
    const Instant t0 = rig.clock.now();
    auto first = rig.fetch();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->measuredSince);

    rig.clock.advance(10s);
    auto still = rig.fetch(); // nothing moved
    EXPECT_FALSE(still->measuredSince);

    rig.clock.advance(10s);
    const Instant t2 = rig.clock.now();
    rig.tree.micro("BAT0/energy_now", 39.98);
    auto moved = rig.fetch();
    ASSERT_TRUE(moved->measuredSince);
    EXPECT_EQ(*moved->measuredSince, t0);

    rig.clock.advance(10s);
    rig.tree.micro("BAT0/power_now", 8.5);
    auto again = rig.fetch();
    ASSERT_TRUE(again->measuredSince);
    EXPECT_EQ(*again->measuredSince, t2);
}

} // namespace
