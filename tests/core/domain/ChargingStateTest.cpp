/*
 * Drives ChargingState::kind through a table of states and checks, in the same pass, which states
 * report an adapter deficit. The cases follow the order of the rules, so a state that matches
 * several rules shows which rule wins.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/domain/ChargingState.h"

using namespace vantorel;

TEST(ChargingState, KindByTheFirstRuleThatApplies) {
    using S = ChargingState;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        ChargingState state;
        S::Kind kind;
        std::optional<double> adapterDeficit;
    };
    // Builds a state with a fresh meter and a confirmed deficit unless a case says otherwise, so
    // each row states only how it differs.
    auto st = [](std::optional<double> net, double charge, bool fresh = true, bool confirmed = true) {
        ChargingState s;
        s.netWatts = net;
        s.chargePercent = charge;
        s.isMeterFresh = fresh;
        s.isDeficitConfirmed = confirmed;
        return s;
    };
    // Adds delivered adapter watts. The cases report a deficit only when this is set, although a
    // draining kind is chosen without it.
    auto withDelivered = [](ChargingState s) {
        s.adapterDeliveredWatts = 25;
        return s;
    };
    auto held = st(10, 50);
    held.chargeHold = ChargeHold::systemLimit;
    auto finishing = st(10, 99);
    finishing.isFullyCharged = false;

    // A reading of -5 W yields PluggedButDraining carrying 5, the drain as a positive number,
    // while exactly -3 W and NaN stay Charging. At 80 %, 0.5 W counts as held but 0.6 W does not.
    const Case cases[] = {
        {"stale meter", st(-5, 50, false), S::Settling{}, std::nullopt},
        {"draining, confirmed, adapter reports", withDelivered(st(-5, 50)), S::PluggedButDraining{5}, 5},
        {"draining without delivered watts", st(-5, 50), S::PluggedButDraining{5}, std::nullopt},
        {"draining, not confirmed", st(-5, 50, true, false), S::Charging{}, std::nullopt},
        {"-3 W exactly", withDelivered(st(-3, 50)), S::Charging{}, std::nullopt},
        {"not a number", withDelivered(st(nan, 50)), S::Charging{}, std::nullopt},
        {"held", held, S::HeldAtLimit{}, std::nullopt},
        {"99 % not full", finishing, S::FinishingCharge{}, std::nullopt},
        {"99 % unknown fullness", st(10, 99), S::Full{}, std::nullopt},
        {"0.5 W at 80 %", st(0.5, 80), S::HeldAtLimit{}, std::nullopt},
        {"0.6 W at 80 %", st(0.6, 80), S::Charging{}, std::nullopt},
        {"nothing known at 50 %", st(std::nullopt, 50), S::Charging{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.state.kind(), c.kind) << c.name;
        EXPECT_EQ(c.state.adapterDeficitWatts(), c.adapterDeficit) << c.name;
    }
}
