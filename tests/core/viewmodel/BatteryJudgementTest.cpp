/*
 * Checks the plain judgements of the battery's state. Power draw maps to a verdict, charge maps to
 * a level, and a few mains-power cases map to a charging kind.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/domain/ChargingState.h"
#include "core/viewmodel/BatteryLevel.h"
#include "core/viewmodel/BatteryVerdict.h"
#include "support/NonFinite.h"

using namespace vantorel;
using testing_support::kInf;
using testing_support::kNaN;

namespace {
} // namespace

// Below 12 W is light, from 12 up to 22 is normal, and from 22 is heavy. NaN and both infinities
// are unknown.
TEST(BatteryJudgement, VerdictByWatts) {
    using enum BatteryVerdict;
    const struct {
        double watts;
        BatteryVerdict verdict;
    } cases[] = {
        {0, light}, {11.99, light}, {12, normal}, {21.99, normal}, {22, heavy}, {90, heavy},
        {kNaN, unknown}, {kInf, unknown}, {-kInf, unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(batteryVerdict(c.watts), c.verdict) << c.watts;
}

// Below 20 is critical and below 40 is low. NaN falls through to normal.
TEST(BatteryJudgement, LevelByCharge) {
    using enum BatteryLevel;
    const struct {
        double percent;
        BatteryLevel level;
    } cases[] = {
        {0, critical}, {19.9, critical}, {20, low}, {39.9, low}, {40, normal}, {100, normal}, {kNaN, normal},
    };
    for (const auto& c : cases) EXPECT_EQ(batteryLevel(c.percent), c.level) << c.percent;
}

// The mains cases the popover's header leans on beyond the rule table of the record itself.
TEST(BatteryJudgement, ChargingKindOnMains) {
    using S = ChargingState;
    // The meter is always fresh here, so only net watts, charge and deficit confirmation vary.
    auto state = [](std::optional<double> net, double charge, bool confirmed) {
        ChargingState s;
        s.netWatts = net;
        s.chargePercent = charge;
        s.isMeterFresh = true;
        s.isDeficitConfirmed = confirmed;
        return s;
    };
    // −5 W with a confirmed deficit drains at 5 W, while −3 W does not count as draining. At 80%,
    // 0.2 W or 0.5 W means held at the limit; at 77%, 0.2 W is still charging.
    const struct {
        const char* name;
        ChargingState state;
        S::Kind kind;
    } cases[] = {
        {"-5 W, deficit confirmed", state(-5, 50, true), S::PluggedButDraining{5}},
        {"-5 W, not confirmed", state(-5, 50, false), S::Charging{}},
        {"-3 W is not draining", state(-3, 50, true), S::Charging{}},
        {"80 % at 0.5 W", state(0.5, 80, true), S::HeldAtLimit{}},
        {"80 % at 0.2 W", state(0.2, 80, true), S::HeldAtLimit{}},
        {"77 % at 0.2 W", state(0.2, 77, true), S::Charging{}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.state.kind(), c.kind) << c.name;
}
