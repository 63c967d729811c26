/*
 * Tests ChargingCareCardModel::make. It turns a charging state, an optional battery health and an
 * optional displayed health figure into a card with a label, title and sub line plus two link
 * flags. A fixture pins an English locale in UTC so numbers and plurals format predictably. The
 * cases cover title rounding, the cycle sentence, when battery settings are offered, and the
 * fallback card when health is unknown.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/support/LocaleContext.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ChargingCareCardModel.h"

using namespace vantorel;

namespace {

class ChargingCareCard : public ::testing::Test {
protected:
    // Every test in this fixture runs under this pinned locale for as long as the fixture lives.
    ScopedLocale pinned{LocaleContext("en_US", "UTC")};
};

// A fresh meter reading at 60% with 20 W net inflow unless told otherwise.
ChargingState charging(double percent = 60, std::optional<double> net = 20) {
    ChargingState s;
    s.isMeterFresh = true;
    s.chargePercent = percent;
    s.netWatts = net;
    return s;
}

// Health with the controller's capacity figure and, by default, 312 cycles.
BatteryHealth health(double maxCapacity, std::optional<std::int64_t> cycles = 312) {
    BatteryHealth h;
    h.maxCapacityPercent = maxCapacity;
    h.cycleCount = cycles;
    return h;
}

} // namespace

TEST_F(ChargingCareCard, TheTitleShowsTheDisplayedHealthRoundedHalvesUp) {
    const struct {
        std::optional<double> displayed;
        double controller;
        std::string title;
    } cases[] = {
        {87.5, 90, "88% of original capacity"}, // the displayed figure wins, and its half goes up
        {std::nullopt, 90, "90% of original capacity"},
        {86.4, 90, "86% of original capacity"},
        {std::nullopt, 79.5, "80% of original capacity"},
        {std::numeric_limits<double>::quiet_NaN(), 90, "\u2014"}, // never a made-up number
    };
    for (const auto& c : cases) {
        // Label and tone stay the same in every case, whichever figure ends up in the title.
        const auto m = ChargingCareCardModel::make(charging(), health(c.controller), c.displayed);
        EXPECT_EQ(m.card.title, c.title) << c.controller;
        EXPECT_EQ(m.card.label, Strings::chargingCareLabel());
        EXPECT_EQ(m.card.labelTone, DSColor::textSecondary);
    }
}

TEST_F(ChargingCareCard, TheSentenceLeavesOutTheCyclesWhenTheBatteryGivesNoCount) {
    const std::string rest = "Living at a high charge wears the battery faster than the cycles themselves.";
    EXPECT_EQ(ChargingCareCardModel::make(charging(), health(90, 312), {}).card.sub, "312 cycles. " + rest);
    // One cycle takes the singular, while zero still takes the plural.
    EXPECT_EQ(ChargingCareCardModel::make(charging(), health(90, 1), {}).card.sub, "1 cycle. " + rest);
    EXPECT_EQ(ChargingCareCardModel::make(charging(), health(90, 0), {}).card.sub, "0 cycles. " + rest);
    // Both a missing count and a negative one count as no count, and the sub line then must not
    // begin with a leftover period.
    for (auto cycles : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{-1}}) {
        const auto sub = ChargingCareCardModel::make(charging(), health(90, cycles), {}).card.sub;
        EXPECT_EQ(sub, Strings::chargingCareSubNoCycles());
        ASSERT_TRUE(sub);
        EXPECT_NE(sub->front(), '.');
    }
}

// Settings are offered for a reported hold, or at 80% with an inflow as small as 0.2 W. Real
// charging, a stale meter, full, nearly full and draining states never offer them.
TEST_F(ChargingCareCard, BatterySettingsAreOfferedExactlyWhileChargingIsHeldAtALimit) {
    auto hold = charging(70, 0);
    hold.chargeHold = ChargeHold::systemLimit;
    auto settling = charging();
    // A meter reading that is not fresh makes this the settling case.
    settling.isMeterFresh = false;
    auto full = charging(100, 0);
    full.isFullyCharged = true;
    // 99.5% without the full flag counts as finishing, not as held.
    auto finishing = charging(99.5, 1);
    finishing.isFullyCharged = false;
    const struct {
        const char* name;
        ChargingState state;
        bool settings;
    } cases[] = {
        {"hold reported", hold, true},
        {"at 80% with no inflow", charging(80, 0.2), true},
        {"at 80% charging", charging(80, 12), false},
        {"charging", charging(), false},
        {"settling", settling, false},
        {"full", full, false},
        {"finishing", finishing, false},
        {"draining", charging(80, -10), false},
    };
    for (const auto& c : cases) {
        const auto m = ChargingCareCardModel::make(c.state, health(90), {});
        // The stats link is offered in every case here because health is known.
        EXPECT_TRUE(m.opensBatteryStats) << c.name;
        EXPECT_EQ(m.opensBatterySettings, c.settings) << c.name;
    }
}

TEST_F(ChargingCareCard, WithoutHealthThereIsNothingToMeasureAndNoLink) {
    auto hold = charging(80, 0);
    hold.chargeHold = ChargeHold::systemLimit;
    // A reported hold and even a displayed figure do not help once health is missing. The card
    // falls back to the idle wording and offers neither link.
    const auto m = ChargingCareCardModel::make(hold, std::nullopt, 87.5);
    EXPECT_EQ(m.card.label, "Plugged in");
    EXPECT_EQ(m.card.title, "Nothing to measure");
    EXPECT_EQ(m.card.sub, Strings::chargingIdleSub());
    EXPECT_FALSE(m.opensBatteryStats);
    EXPECT_FALSE(m.opensBatterySettings);
}
