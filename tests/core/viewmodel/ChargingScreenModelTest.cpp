/*
 * Tests ChargingScreenModel. It builds the charging screen from an Input holding the charging
 * state, an optional AC power breakdown, an optional last-session summary, this application's
 * bundle identifier and the current time. The helpers build draining and charging states,
 * breakdowns whose baseline is whatever the rows leave of the machine's watts, and sessions. The
 * tests cover when a breakdown's deficit is trusted, which hero card is chosen, the culprit and
 * receipt cards, and when the adapter flow and app groups appear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/LocaleContext.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ChargingScreenModel.h"

using namespace vantorel;

namespace {

Instant at(const char* id) { return *Instant::parseIdentifier(id); }
// The screen's clock is 15:00 UTC on the day after the sessions start, which is why receipts read
// as Yesterday.
const Instant kNow = at("2025-03-12T15:00:00Z");

class ChargingScreen : public ::testing::Test {
protected:
    ScopedLocale pinned{LocaleContext("en_US", "UTC")};
};

// A row whose id and name are both the given name, running by default, with one bundle identifier
// made from the name.
ACPowerBreakdown::Row row(std::string name, double watts, bool running = true) {
    ACPowerBreakdown::Row r;
    r.id = name;
    r.name = name;
    r.watts = watts;
    r.isRunning = running;
    r.bundleIDs = {"org.example." + name};
    return r;
}

// The baseline is the machine's watts less every row's watts. Every breakdown claims 120 measured
// seconds, which the flow block shows as 2 minutes.
ACPowerBreakdown power(double machine, double adapter, std::vector<ACPowerBreakdown::Row> rows = {}) {
    ACPowerBreakdown p;
    p.machineWatts = machine;
    p.adapterWatts = adapter;
    p.rows = std::move(rows);
    p.baselineWatts = machine;
    for (const auto& r : p.rows) p.baselineWatts -= r.watts;
    p.measuredSeconds = 120;
    return p;
}

// On the adapter with the charge falling by `deficit` watts; `delivered`
// absent when the adapter does not say what it delivers.
ChargingState draining(double deficit, std::optional<double> delivered = 30) {
    // Charge sits at 60% on a 65 W adapter, and netWatts is the negated deficit, so draining(10)
    // reports −10 W.
    ChargingState s;
    s.isMeterFresh = true;
    s.chargePercent = 60;
    s.netWatts = -deficit;
    s.adapterDeliveredWatts = delivered;
    s.adapterWatts = 65;
    return s;
}

// Charging at 25 W net, with 45 W delivered by a 65 W adapter.
ChargingState chargingState() {
    ChargingState s;
    s.isMeterFresh = true;
    s.chargePercent = 55;
    s.netWatts = 25;
    s.adapterWatts = 65;
    s.adapterDeliveredWatts = 45;
    return s;
}

// A session that starts the day before kNow, with the charge falling from 80.5% to 62.4%, shown as
// 81% and 62%. The wall time is set apart from the measured time, and the default 7800 s is 2 hr,
// 10 min.
SessionSummary session(double measuredSeconds, double wallSeconds = 7800) {
    SessionSummary s;
    s.id = "2025-03-11T08:00:00Z";
    s.startedAt = at("2025-03-11T08:00:00Z");
    // End is start plus the wall seconds converted to milliseconds.
    s.endedAt = Instant::fromMillis(s.startedAt.millis() + static_cast<std::int64_t>(wallSeconds * 1000));
    s.measuredSeconds = measuredSeconds;
    s.startChargePercent = 80.5;
    s.endChargePercent = 62.4;
    // One top app holding half the measured time.
    s.topApps = {{"Firefox", std::nullopt, 0.5}};
    return s;
}

// Fills an Input with this application's bundle identifier and the fixed clock, leaving the
// exclusions at their defaults.
ChargingScreenModel make(ChargingState state, std::optional<ACPowerBreakdown> p = {},
                         std::optional<SessionSummary> receipt = {}) {
    ChargingScreenModel::Input in;
    in.state = std::move(state);
    in.power = std::move(p);
    in.receipt = std::move(receipt);
    in.ownBundleID = "org.example.Vantorel";
    in.now = kNow;
    return ChargingScreenModel::make(in);
}

// Maps the hero variant's alternative index to a name, so this array's order must match the order
// of the variant's alternatives.
std::string heroName(const ChargingHero& h) {
    static const char* names[] = {"deficitHero", "deficitUnknown", "receipt", "noInflow", "care"};
    return names[h.value.index()];
}

} // namespace

// A breakdown's deficit is machine minus adapter watts. It is used only when positive and within
// the larger of 3 W and the state's deficit of the state's own figure. For example, a stated 2 W
// against a seen 5 W is 3 apart, exactly the tolerance, so it is used.
TEST_F(ChargingScreen, ABreakdownExplainsTheShortfallWithinThreeWattsOrTheShortfallItself) {
    const struct {
        std::optional<double> stated;
        double machine, adapter;
        bool used;
    } cases[] = {
        {6, 34, 30, true},     // sees 4 W against 6 W
        {2, 42, 30, false},    // sees 12 W against 2 W
        {2, 35, 30, true},     // 3 W apart: the tolerance itself
        {2, 35.5, 30, false},  // just past it
        {1, 30.5, 30, true},   // below 3 W the tolerance is still 3 W
        {10, 50, 30, true},    // 10 W apart against 10 W
        {10, 50.5, 30, false}, // past the state's own deficit
        {10, 30, 30, false},   // the breakdown sees no deficit
        {10, 25, 30, false},   // nor a negative one
        {std::nullopt, 40, 30, false},
    };
    for (const auto& c : cases) {
        const auto p = power(c.machine, c.adapter);
        EXPECT_EQ(ChargingScreenModel::usableDeficitOf(c.stated, p).has_value(), c.used)
            << c.stated.value_or(-1) << " vs " << c.machine - c.adapter;
    }
    // Without a breakdown there is nothing to compare, whatever the state says.
    EXPECT_FALSE(ChargingScreenModel::usableDeficitOf(6, std::nullopt));
}

// While draining, the hero covers the deficit or the missing inflow and ignores any receipt.
// Otherwise a receipt with 59 measured seconds gives way to the care card while 60 shows it. A
// receipt with no measured time still shows on 60 wall seconds.
TEST_F(ChargingScreen, TheHeroCardFollowsTheChargeTheBreakdownAndTheLastSession) {
    // Machine 40 W against adapter 30 W gives exactly the 10 W deficit that draining(10) states.
    const auto busy = power(40, 30, {row("Vantorel", 8), row("Firefox", 6), row("Code", 3)});
    // The breakdown's 11.8 W deficit is within the 10 W tolerance of the state's 10 W. Yet neither
    // row can be named: one draws only 1.5 W and the other is not running.
    const auto idle = power(40.4, 28.6, {row("Firefox", 1.5), row("Code", 6, false)});
    const struct {
        const char* name;
        ChargingState state;
        std::optional<ACPowerBreakdown> power;
        std::optional<SessionSummary> receipt;
        std::string hero, label, title, footer;
    } cases[] = {
        // This application draws most but is never the one named.
        {"culprit", draining(10), busy, {}, "deficitHero", "The adapter is 10 W short", "Firefox", "10 W short"},
        {"far from the state", draining(10), power(45, 10, {row("Firefox", 20)}), {}, "deficitUnknown",
         "The adapter is 10 W short", "Still measuring which app", "10 W short"},
        // No row qualifies: the breakdown's whole deficit (40 − 29), not the state's.
        {"no culprit", draining(10), idle, {}, "deficitUnknown", "The adapter is 11 W short",
         "Still measuring which app", "11 W short"},
        {"no inflow", draining(10, std::nullopt), std::nullopt, {}, "noInflow", "No power coming in yet",
         "The charge is falling despite the cable", ""},
        {"no inflow, seen", draining(10, std::nullopt), idle, {}, "noInflow", "No power coming in yet",
         "The charge is falling despite the cable", "11 W short"},
        {"draining ignores the receipt", draining(10), std::nullopt, session(3600), "deficitUnknown",
         "The adapter is 10 W short", "Still measuring which app", "10 W short"},
        {"59 s measured", chargingState(), busy, session(59), "care", "", "", ""},
        {"60 s measured", chargingState(), busy, session(60), "receipt", "Last session \u00B7 Yesterday",
         "2 hr, 10 min on battery", ""},
        {"60 s on the wall", chargingState(), std::nullopt, session(0, 60), "receipt", "Last session \u00B7 Yesterday",
         "1 min on battery", ""},
        {"nothing to report", chargingState(), std::nullopt, std::nullopt, "care", "", "", ""},
    };
    for (const auto& c : cases) {
        const auto m = make(c.state, c.power, c.receipt);
        EXPECT_EQ(heroName(m.hero), c.hero) << c.name;
        EXPECT_EQ(m.card.card.label, c.label) << c.name;
        EXPECT_EQ(m.card.card.title, c.title) << c.name;
        EXPECT_EQ(m.footerLead, c.footer) << c.name;
        // The footer turns to the attention tone exactly when the model reports draining.
        EXPECT_EQ(m.footerTone, m.isDraining ? DSColor::attention : DSColor::textTertiary) << c.name;
        // The care block exists only when the care card is the hero.
        EXPECT_EQ(m.card.care.has_value(), c.hero == "care") << c.name;
    }
}

TEST_F(ChargingScreen, TheCulpritCardQuitsAndOpensItsRowAndTellsWhatTheMachineNeeds) {
    // The top row at 6.4 W shows as "6", and the sub line quotes the machine's 40 W against the
    // adapter's 30 W.
    const auto m = make(draining(10), power(40, 30, {row("Firefox", 6.4), row("Code", 3)}));
    EXPECT_EQ(m.card.card.labelTone, DSColor::attention);
    ASSERT_TRUE(m.card.quitRow);
    EXPECT_EQ(m.card.quitRow->id, "Firefox");
    EXPECT_EQ(m.card.watts, "6");
    EXPECT_EQ(m.card.card.sub, Strings::chargingDeficitSub("40", "30"));
    // A culprit card carries no session to open.
    EXPECT_FALSE(m.card.sessionID);
    // The applications stay open and can't be folded while the charge falls.
    EXPECT_TRUE(m.appsExpanded);
    EXPECT_FALSE(m.appsCanCollapse);
}

TEST_F(ChargingScreen, TheReceiptNamesTheChargeThatFellAndTheAppThatTookMost) {
    // A baseline share of 0 drops the app part from the facts altogether, leaving only the charge
    // drop.
    auto noShares = session(0);
    noShares.baselineShare = 0;
    auto shareOnly = session(0);
    shareOnly.baselineShare = 0.3; // shares, but no measured time to turn into minutes
    // A charge that rose, from 80.5% to 85%, leaves the charge part out.
    auto rose = session(7800);
    rose.endChargePercent = 85;
    // An end charge of 0 is treated as unknown, so the charge part is left out here too.
    auto emptied = session(7800);
    emptied.endChargePercent = 0;
    // Share 0.2 of 100 measured seconds is 20 s, under a minute, so the minutes give way to
    // "mostly —".
    auto short_ = session(100);
    short_.topApps = {{"Firefox", std::nullopt, 0.2}};
    auto neither = noShares;
    neither.endChargePercent = 90;
    const struct {
        const char* name;
        SessionSummary s;
        std::string facts;
    } cases[] = {
        {"both", session(7800), "81% \u2192 62% \u00B7 most of it Firefox, 1 hr, 5 min"},
        {"no machine shares", noShares, "81% \u2192 62%"},
        {"shares without minutes", shareOnly, "81% \u2192 62% \u00B7 mostly \u2014 Firefox"},
        {"charge rose", rose, "most of it Firefox, 1 hr, 5 min"},
        {"end charge unknown", emptied, "most of it Firefox, 1 hr, 5 min"},
        {"under a minute", short_, "81% \u2192 62% \u00B7 mostly \u2014 Firefox"},
        {"neither", neither, ""},
    };
    // In the full case, the top app's share of 0.5 over 7800 measured seconds is 3900 s, shown as
    // 1 hr, 5 min.
    for (const auto& c : cases) EXPECT_EQ(ChargingScreenModel::receiptFacts(c.s), c.facts) << c.name;

    // Empty facts leave the receipt card with no sub line instead of an empty one, yet it still
    // links to the session by its id.
    const auto card = make(chargingState(), std::nullopt, neither).card;
    EXPECT_EQ(card.card.sub, std::nullopt) << "no empty line under the title";
    EXPECT_EQ(card.sessionID, neither.id);
    EXPECT_EQ(card.card.labelTone, DSColor::textSecondary);
}

TEST_F(ChargingScreen, FlowAndGroupsAppearOnlyWithABreakdownThatHasThem) {
    auto state = chargingState();
    state.adapterPassport = AdapterPassport{.name = "USB-C 65W", .watts = 65};
    // The machine draws 22 W against 45 W delivered, so the charge is rising and the apps start
    // folded and may be collapsed.
    const auto p = power(22, 45, {row("Firefox", 6), row("Code", 3)});

    auto m = make(state, p);
    ASSERT_TRUE(m.flow);
    EXPECT_EQ(*m.flow, (DSAdapterFlowBlock{.nameplateWatts = 65,
                                           .adapterName = "USB-C 65W",
                                           .deliveredWatts = 45,
                                           .machineWatts = 22,
                                           .measuredMinutes = 2}));
    ASSERT_TRUE(m.groups);
    // The groups are exactly the popover's charging breakdown of the same power.
    EXPECT_EQ(*m.groups, PopoverBreakdown::charging(p));
    EXPECT_FALSE(m.appsExpanded);
    EXPECT_TRUE(m.appsCanCollapse);

    // Hidden groups leave the list and their watts go to the rest.
    ChargingScreenModel::Input in{.state = state, .excludedKeys = {"Firefox", "Code"}, .power = p, .now = kNow};
    m = ChargingScreenModel::make(in);
    EXPECT_FALSE(m.groups);
    ASSERT_TRUE(m.usablePower);
    EXPECT_DOUBLE_EQ(m.usablePower->baselineWatts, 22);
    EXPECT_TRUE(m.flow);

    // An adapter figure of 0 hides the flow block, while the rows still make groups.
    m = make(state, power(22, 0, {row("Firefox", 6)}));
    EXPECT_FALSE(m.flow) << "an adapter delivering nothing draws no flow";
    EXPECT_TRUE(m.groups);

    // With no breakdown at all there is neither flow nor groups, and nothing else to show but
    // care.
    m = make(state);
    EXPECT_FALSE(m.flow);
    EXPECT_FALSE(m.groups);
    EXPECT_EQ(heroName(m.hero), "care");
}
