/*
 * Checks PopoverFact::available, which turns session history, period totals, a battery biography
 * and an instant into an ordered list of facts with texts, destinations and optional details and
 * headings. The helpers build a fixed biography, a history of twenty-one runs and a set of period
 * totals. Their numbers can be traced into each expected sentence. Locales are pinned, so the
 * texts and day names do not depend on the machine running the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AnalysisFixtures.h"
#include "core/analysis/BuildPolicy.h"
#include "core/analysis/PopoverFact.h"
#include "core/support/LocaleContext.h"

using namespace vantorel;
using namespace vantorel::testing_support;
using FactKind = PopoverFact::Kind;
using D = PopoverFact::Destination;

namespace {

constexpr double kHour = 3'600;

// Volts and temperature are fixed, so only the percent and the instant vary between cases.
BatteryShutdown shutdownAt(std::int64_t percent, Instant when) {
    BatteryShutdown s;
    s.displayedPercent = percent;
    s.packVolts = 11.54;
    s.temperatureCelsius = 0;
    s.happenedAt = when;
    return s;
}

BatteryBiography biography() {
    BatteryBiography b;
    b.cycleCount = 523;
    // The capacity text reports healthPercent, 87, not the 88 % that 4'400 of 5'000 would give.
    // The shutdown at 12 % one day before noon is both fresh and unexpected.
    b.healthPercent = 87;
    b.designCycleCount = 1000;
    b.designCapacity = 5000;
    b.nominalCapacity = 4400; // 88 %
    b.lastShutdown = shutdownAt(12, noon.addingSeconds(-86'400));
    return b;
}

// Newest first: an untrustworthy run (75 W), then ten of 15.2 at 6 W losing 10
// points an hour, then ten of 15.1 at 12 W losing 20.
std::vector<SessionSummary> history() {
    std::vector<SessionSummary> out;
    // 1'800 s with 37.5 in the energy slot averages 75 W, and the facts pass over this run. Each
    // 15.2 run loses 10 points at 6 W, and each 15.1 run loses 20 points at 12 W.
    auto hot = session(noon.addingSeconds(-kHour), 1'800, 90, 85, 37.5);
    out.push_back(hot);
    for (int i = 0; i < 10; ++i) {
        auto s = session(noon.addingSeconds(-kHour * (2 + 2 * i)), kHour, 80, 70, 6);
        s.osVersion = "15.2";
        // Only the newest 15.2 run names an application: Editor, for half of its hour.
        if (i == 0) s = withApp(s, "Editor", 0.5);
        out.push_back(s);
    }
    for (int i = 0; i < 10; ++i) {
        auto s = session(noon.addingSeconds(-kHour * (40 + 2 * i)), kHour, 80, 60, 12);
        s.osVersion = "15.1";
        out.push_back(s);
    }
    return out;
}

PeriodTotals totals() {
    // 36'000 s is 10 hr over 4 days, which is 2 hr 30 min a day. 130 points is 1.3 charges, shown
    // as 1, and 32.5 points a day, shown as 33 %. Editor's 300 minutes are the 5 hr of 10 hr.
    return PeriodTotals{36'000, 130, 3, 0, 4, {{"Editor", std::nullopt, 0.5, 300}}, 0.25};
}

std::vector<FactKind> kinds(const std::vector<PopoverFact>& facts) {
    std::vector<FactKind> out;
    for (const auto& f : facts) out.push_back(f.kind);
    return out;
}

// Returns the first fact of that kind, or nullptr if there is none.
const PopoverFact* find(const std::vector<PopoverFact>& facts, FactKind kind) {
    auto it = std::find_if(facts.begin(), facts.end(), [&](const PopoverFact& f) { return f.kind == kind; });
    return it == facts.end() ? nullptr : &*it;
}

} // namespace

TEST(PopoverFact, EveryFactInItsOrderWithItsTexts) {
    // Pins the language and time zone so the expected sentences, including Yesterday, stay the
    // same.
    ScopedLocale pin({"en_US", "Europe/Berlin"});
    const auto sessions = history();
    const auto facts = PopoverFact::available(sessions, totals(), "7 days", biography(), std::nullopt, noon);
    ASSERT_EQ(kinds(facts), (std::vector<FactKind>{FactKind::capacity, FactKind::wearStanding, FactKind::shutdown, FactKind::osChange, FactKind::lastRun,
                                            FactKind::lastRunTop, FactKind::periodTotal, FactKind::periodPerDay, FactKind::periodTop,
                                            FactKind::periodBaseline, FactKind::lifeSpan}));
    // sessions[1] is the newest 15.2 run. The 75 W run at index 0 is not the last run that the
    // facts describe.
    const auto last = sessions[1].id;
    // The last run loses 10 points in 1 hr, which is 10.0 % an hour. The OS averages come from ten
    // 6 W runs and ten 12 W runs. The life span is 100 points at 20 an hour (5 hr) to 100 points
    // at 10 an hour (10 hr).
    const PopoverFact expected[] = {
        {FactKind::capacity, "The battery has kept 87% of its capacity \u2014 523 cycles of 1000", D::battery(), {}, {}},
        {FactKind::wearStanding, "Above ordinary for 523 cycles", D::battery(),
         "Half of them hold 80% to 86% \u00b7 from 98 machines", "COMPARED WITH OTHERS"},
        {FactKind::shutdown, "Your laptop shut down while the screen still showed 12%", D::battery(),
         "Yesterday \u00b7 the pack was at 11.54 V and 0 \u00b0C", "AN UNEXPECTED SHUTDOWN"},
        {FactKind::osChange, "Averages 6.0 W on 15.2, and 12.0 W on 15.1", D::history(),
         "10 runs since the update, 10 before it. Other things changed too", "SINCE THE UPDATE"},
        {FactKind::lastRun, "Today off the battery \u2014 1 hr, 10.0% an hour", D::session(last), {}, {}},
        {FactKind::lastRunTop, "Last run, Editor spent the most \u2014 30 min of 1 hr", D::session(last), {}, {}},
        {FactKind::periodTotal, "Over 7 days \u2014 10 hr off the battery. That is 1 full charges", D::history(), {}, {}},
        {FactKind::periodPerDay, "2 hr, 30 min off the battery a day on average \u2014 33% of a charge", D::history(), {},
         {}},
        {FactKind::periodTop, "Over 7 days, Editor spent the most \u2014 5 hr of 10 hr", D::history(), {}, {}},
        {FactKind::periodBaseline, "25% of the power over 7 days is screen and system. Quitting will not remove it",
         D::history(), {}, {}},
        {FactKind::lifeSpan, "On a full charge: 5 hr to 10 hr, depending on the load", D::battery(), {}, {}},
    };
    // Texts are compared first, so a mismatch prints both sentences before the whole-fact
    // comparison.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(facts[i].text, expected[i].text) << i;
        EXPECT_EQ(facts[i], expected[i]) << facts[i].text;
    }
}

TEST(PopoverFact, ShutdownVoltsKeepAPointInEveryLocale) {
    ScopedLocale pin({"de_DE", "Europe/Berlin"});
    const auto facts = PopoverFact::available({}, PeriodTotals{}, "7 tage", biography(), std::nullopt, noon);
    const auto* f = find(facts, FactKind::shutdown);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->detail);
    // The volts keep a point as the decimal separator even under the German locale.
    EXPECT_NE(f->detail->find("11.54 V"), std::string::npos) << *f->detail;
    // volts prints two decimals: 11.5 gives 11.50.
    EXPECT_EQ(PopoverFact::volts(11.5), "11.50");
    EXPECT_EQ(PopoverFact::volts(12.005), "12.01");
}

TEST(PopoverFact, BatteryFactsFollowTheBiography) {
    ScopedLocale pin({"en_US", "Europe/Berlin"});
    const Instant now = noon;
    struct Case {
        const char* name;
        BatteryBiography bio;
        std::vector<FactKind> kinds;
        std::string capacityText;
    };
    auto noCycles = biography();
    noCycles.cycleCount = std::nullopt;
    auto past = biography();
    past.designCycleCount = 500;
    auto noRating = biography();
    noRating.designCycleCount = std::nullopt;
    auto zeroRating = biography();
    zeroRating.designCycleCount = 0;
    auto noDesign = biography();
    noDesign.designCapacity = std::nullopt;
    auto at9 = biography();
    at9.lastShutdown = shutdownAt(9, now.addingSeconds(-86'400));
    auto old = biography();
    old.lastShutdown = shutdownAt(10, now.addingSeconds(-31 * 86'400));
    auto at10 = biography();
    at10.lastShutdown = shutdownAt(10, now.addingSeconds(-86'400));

    // With no cycle count, neither capacity nor wearStanding appears. With no design capacity,
    // only wearStanding goes. A rating that is absent or 0 switches the text to the so-far
    // wording. A shutdown at 9 % or 31 days old gives no shutdown fact, while one at 10 %
    // yesterday does.
    const Case cases[] = {
        {"no cycle count", noCycles, {FactKind::shutdown}, ""},
        {"past its rating", past, {FactKind::capacity, FactKind::wearStanding, FactKind::shutdown},
         "The battery has kept 87% of its capacity \u2014 523 cycles, past its 500 rating"},
        {"no rating", noRating, {FactKind::capacity, FactKind::wearStanding, FactKind::shutdown},
         "The battery has kept 87% of its capacity. 523 cycles so far"},
        {"rating 0", zeroRating, {FactKind::capacity, FactKind::wearStanding, FactKind::shutdown},
         "The battery has kept 87% of its capacity. 523 cycles so far"},
        {"no design capacity", noDesign, {FactKind::capacity, FactKind::shutdown}, ""},
        {"shutdown at 9 %", at9, {FactKind::capacity, FactKind::wearStanding}, ""},
        {"shutdown 31 days ago", old, {FactKind::capacity, FactKind::wearStanding}, ""},
        {"shutdown at 10 % yesterday", at10, {FactKind::capacity, FactKind::wearStanding, FactKind::shutdown}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto facts = PopoverFact::available({}, PeriodTotals{}, "7 days", c.bio, std::nullopt, now);
        EXPECT_EQ(kinds(facts), c.kinds);
        if (!c.capacityText.empty()) {
            ASSERT_TRUE(find(facts, FactKind::capacity));
            EXPECT_EQ(find(facts, FactKind::capacity)->text, c.capacityText);
        }
    }
    const auto facts = PopoverFact::available({}, PeriodTotals{}, "7 days", at10, std::nullopt, now);
    // The shutdown detail for an event one day old starts with Yesterday.
    EXPECT_EQ(find(facts, FactKind::shutdown)->detail->rfind("Yesterday", 0), 0u);
}

TEST(PopoverFact, LastRunAndPeriodRules) {
    ScopedLocale pin({"en_US", "Europe/Berlin"});
    // A last run that gained charge: no loss rate, but its top application still counts.
    auto gained = withApp(session(noon.addingSeconds(-2 * kHour), kHour, 70, 75, 6), "Editor", 0.4);
    auto facts = PopoverFact::available({gained}, PeriodTotals{}, "7 days", BatteryBiography{}, std::nullopt, noon);
    EXPECT_EQ(kinds(facts), (std::vector<FactKind>{FactKind::lastRunTop}));

    struct Case {
        const char* name;
        PeriodTotals totals;
        std::vector<FactKind> kinds;
        std::string total, perDay;
    } cases[] = {
        {"two sessions", PeriodTotals{36'000, 130, 2, 0, 4, {{"Editor", std::nullopt, 0.5, 300}}, 0.25}, {}, "", ""},
        {"three, nothing above 0", PeriodTotals{36'000, 250, 3, 0, 4, {{"Editor", std::nullopt, 0, 0}}, 0},
         {FactKind::periodTotal, FactKind::periodPerDay},
         "Over 30 days \u2014 10 hr off the battery. That is 3 full charges",
         "2 hr, 30 min off the battery a day on average \u2014 63% of a charge"},
        {"three, all", totals(), {FactKind::periodTotal, FactKind::periodPerDay, FactKind::periodTop, FactKind::periodBaseline}, "",
         "2 hr, 30 min off the battery a day on average \u2014 33% of a charge"},
    };
    // With two counted sessions there are no period facts. With three, 250 points give 2.5
    // charges, shown as 3, and 62.5 points a day, shown as 63 %. An app with zero minutes and a
    // zero baseline leave out periodTop and periodBaseline.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The texts quote the period label passed in here, 30 days.
        auto f = PopoverFact::available({}, c.totals, "30 days", BatteryBiography{}, std::nullopt, noon);
        EXPECT_EQ(kinds(f), c.kinds);
        if (!c.total.empty()) {
            EXPECT_EQ(find(f, FactKind::periodTotal)->text, c.total);
        }
        if (!c.perDay.empty()) {
            EXPECT_EQ(find(f, FactKind::periodPerDay)->text, c.perDay);
        }
    }
}

TEST(PopoverFact, LifeSpanNeedsTwoDifferentBands) {
    ScopedLocale pin({"en_US", "Europe/Berlin"});
    auto a = session(noon.addingSeconds(-10 * kHour), kHour, 80, 70, 6);  // 600 min, 0-10 W
    auto b = session(noon.addingSeconds(-20 * kHour), kHour, 80, 70, 12); // 600 min, 10-20 W
    auto c = session(noon.addingSeconds(-30 * kHour), kHour, 80, 60, 12); // 300 min, 10-20 W
    auto has = [](const std::vector<SessionSummary>& s) {
        auto f = PopoverFact::available(s, PeriodTotals{}, "7 days", BatteryBiography{}, std::nullopt, noon);
        return find(f, FactKind::lifeSpan) != nullptr;
    };
    // One run, or two runs with equal minutes, give no life span. Adding c, a 300-minute run in
    // the 10-20 W band, lets the life span appear.
    EXPECT_FALSE(has({a}));
    EXPECT_FALSE(has({a, b})); // equal minutes
    EXPECT_TRUE(has({a, b, c}));
}

TEST(PopoverFact, ABuildThatNamesNoAppsOffersNoAppFacts) {
    ScopedLocale pin({"en_US", "Europe/Berlin"});
    const auto facts = PopoverFact::available(history(), totals(), "7 days", biography(), std::nullopt, noon);
    // With both flags false, the hidden set covers capacity, lastRunTop, periodTop and
    // periodBaseline. The remaining kinds keep their order.
    const auto hidden = BuildPolicy{false, false}.hiddenFactKinds();
    std::vector<FactKind> offered;
    for (const auto& f : facts)
        if (!hidden.count(f.kind)) offered.push_back(f.kind);
    EXPECT_EQ(offered, (std::vector<FactKind>{FactKind::wearStanding, FactKind::shutdown, FactKind::osChange, FactKind::lastRun, FactKind::periodTotal,
                                       FactKind::periodPerDay, FactKind::lifeSpan}));
}
