/*
 * Checks PopoverScreenChoice's decisions, which read no state of their own. choose ranks a pending
 * quit above an announcement above the power state. headerModel maps the states that carry no
 * figures to fixed header models and passes battery states on to the on-battery builder.
 * headerRowsPresent reduces a header to a key string. batteryConsumption lets live shares stand in
 * for an empty consumption list only while the machine's draw is known.
 */
#include <gtest/gtest.h>

#include "core/viewmodel/PopoverScreenChoice.h"

using namespace vantorel;

namespace {

using ChoiceKind = PopoverScreenChoice::Kind;
// A fixed instant, so two header models built in one test compare equal.
const Instant now = Instant::fromMillis(1'740'787'200'000);

// A header on battery with fixed figures; sessionMinutes defaults to 5 and can be set to none.
HeaderViewModel headerOnBattery(std::optional<double> sessionMinutes = 5) {
    HeaderViewModel::OnBattery b;
    b.chargePercent = 64;
    b.dischargeWatts = 9;
    b.timeToEmptyMinutes = 190;
    b.timeToEmpty = "3 hr 10 min";
    b.sessionMinutes = sessionMinutes;
    return HeaderViewModel::onBattery(b);
}

// Two groups whose fractions, 0.4 and 0.2, add up to the pool fraction of 0.6, measured over 60
// seconds.
LiveShares shares() {
    LiveShares s;
    s.items = {{"org.mozilla.firefox", "Firefox", std::nullopt, 0.4}, {"code", "Code", std::nullopt, 0.2}};
    s.totalGroups = 2;
    s.poolFraction = 0.6;
    s.measuredSeconds = 60;
    return s;
}

// A liveness check that reports no process as running.
const auto nothingRuns = [](const std::string&) { return false; };

} // namespace

TEST(PopoverScreenChoice, AQuitComesFirstThenAnAnnouncementThenThePowerSource) {
    // Each row also checks the header's screenKey: battery 0, adapter 1, no battery 2, not yet
    // measured 3, no energy counter 4. The announcement row uses the no-battery header, so its key
    // is 2.
    const struct {
        const char* name;
        bool quit, announcement;
        HeaderViewModel header;
        ChoiceKind kind;
        int screenKey;
    } cases[] = {
        {"quit and announcement", true, true, headerOnBattery(), ChoiceKind::quitFlow, 0},
        {"announcement without battery", false, true, HeaderViewModel::noBattery(), ChoiceKind::announcement, 2},
        {"on battery", false, false, headerOnBattery(), ChoiceKind::battery, 0},
        {"on the adapter", false, false, HeaderViewModel::onAC({}), ChoiceKind::charging, 1},
        {"no battery", false, false, HeaderViewModel::noBattery(), ChoiceKind::noBattery, 2},
        {"not yet measured", false, false, HeaderViewModel::undefined(), ChoiceKind::reading, 3},
        {"no energy counter", false, false, HeaderViewModel::noEnergyCounter(), ChoiceKind::noEnergyCounter, 4},
    };
    for (const auto& c : cases) {
        // The arguments are the quit flag, the announcement flag and the header, and the first
        // true flag wins.
        EXPECT_EQ(PopoverScreenChoice::choose(c.quit, c.announcement, c.header), c.kind) << c.name;
        EXPECT_EQ(c.header.screenKey(), c.screenKey) << c.name;
    }
}

TEST(PopoverScreenChoice, TheFixedHeadersStandForTheStatesWithoutFigures) {
    // The default charging state is enough here; the fixed headers do not change with it.
    const ChargingState charging{};
    EXPECT_EQ(PopoverScreenChoice::headerModel(HeaderViewModel::noBattery(), now, EnergyMode::automatic, charging),
              PopoverHeaderModel::noBattery());
    EXPECT_EQ(PopoverScreenChoice::headerModel(HeaderViewModel::noEnergyCounter(), now, EnergyMode::automatic, charging),
              PopoverHeaderModel::noEnergyCounter());
    const auto reading =
        PopoverScreenChoice::headerModel(HeaderViewModel::undefined(), now, EnergyMode::automatic, charging);
    EXPECT_EQ(reading, PopoverHeaderModel::reading());
    // Until a reading exists, the header's large figure is a dash.
    EXPECT_EQ(reading.hero, "—");
    // A battery header is built by PopoverHeaderModel::onBattery from the unwrapped battery state,
    // with the same instant and energy mode.
    EXPECT_EQ(PopoverScreenChoice::headerModel(headerOnBattery(), now, EnergyMode::automatic, charging),
              PopoverHeaderModel::onBattery(*headerOnBattery().asOnBattery(), now, EnergyMode::automatic));
}

TEST(PopoverScreenChoice, HeaderRowsKeyListsStatementFactsAndTailsInOrder) {
    PopoverHeaderModel m;
    // An empty model gives an empty key; the letters s, f and t stand for statement, facts and
    // tails.
    EXPECT_EQ(PopoverScreenChoice::headerRowsPresent(m), "");
    m.heroTails = {{{"left", DSValueRole::context}}};
    EXPECT_EQ(PopoverScreenChoice::headerRowsPresent(m), "t");
    m.facts = {{"Used 31%", 0}};
    m.statement = "Draining";
    // The tails were set first but their "t" still comes last, so the order is fixed and does not
    // follow assignment.
    EXPECT_EQ(PopoverScreenChoice::headerRowsPresent(m), "sft");
    m.heroTails.clear();
    EXPECT_EQ(PopoverScreenChoice::headerRowsPresent(m), "sf");
}

TEST(PopoverScreenChoice, TheLiveListStandsInOnlyWhileTheOwnListIsEmptyAndTheDrawIsKnown) {
    const ConsumptionViewModel empty{};
    // The own list is empty, shares exist and the header's draw is 9 W, so the live list takes its
    // place.
    const auto live = PopoverScreenChoice::batteryConsumption(empty, shares(), 9, nothingRuns);
    ASSERT_FALSE(live.kind.isListEmpty());
    double firefox = 0;
    for (const auto& g : live.kind.grouped)
        if (g.id == "org.mozilla.firefox") firefox = g.watts;
    // The watts come from the share times the header's draw: 0.4 × 9 W = 3.6 W.
    EXPECT_NEAR(firefox, 3.6, 1e-9); // 0.4 of the header's 9 W

    // A session under a minute has no machine watts: the empty own list stays.
    EXPECT_TRUE(PopoverScreenChoice::batteryConsumption(empty, shares(), std::nullopt, nothingRuns).kind.isListEmpty());
    // Empty shares leave the empty own list in place even when the draw is known.
    EXPECT_TRUE(PopoverScreenChoice::batteryConsumption(empty, LiveShares::empty(), 9, nothingRuns).kind.isListEmpty());

    // The own list wins whenever it has groups.
    const auto own = PopoverScreenChoice::batteryConsumption(live, shares(), 20, nothingRuns);
    EXPECT_EQ(own, live);
}
