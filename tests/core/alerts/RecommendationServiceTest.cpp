/*
 * Tests RecommendationService. The base card is picked from device power, quit candidates, machine
 * power and pool stretch. A sleep gap, and then a fact, may replace only the empty cards. The
 * charging hero is picked from the session receipt and the AC breakdown. Helpers build a candidate
 * whose stretchLow of 0.1 is enough to win on its own, and spreadOnly lowers it to 0.01 so the
 * group only counts toward a pool spread.
 */
#include <gtest/gtest.h>

#include "core/alerts/RecommendationService.h"

namespace vantorel {
namespace {

using Group = RecommendationInput::Group;
using Device = RecommendationService::Device;

// wattsLow is 80 % of watts, so a 4 W candidate has a low of 3.2 W.
Group candidate(const std::string& id, double watts, bool trusted = true, std::optional<double> stretchHigh = 0.2) {
    Group g;
    g.id = id;
    g.name = id + " name";
    g.watts = watts;
    g.wattsLow = watts * 0.8;
    g.stretchLow = 0.1;
    g.stretchHigh = stretchHigh;
    g.equivalentMinutes = 12;
    g.isActive = true;
    g.hasProjection = true;
    g.savingsTrusted = trusted;
    return g;
}

// Pool watts 6 and machine watts 10 show up as the two numbers of NothingToDo and SpreadOut.
RecommendationInput consumption(std::vector<Group> candidates, double machineWatts = 10) {
    RecommendationInput c;
    c.machineWatts = machineWatts;
    c.poolWatts = 6;
    c.promisePoolWatts = 4;
    c.quitCandidates = std::move(candidates);
    return c;
}

Group spreadOnly(const std::string& id, bool trusted = true) {
    auto g = candidate(id, 1, trusted);
    g.stretchLow = 0.01; // not worth quitting alone
    return g;
}

Recommendation base(const RecommendationInput& c, std::optional<Device> device = std::nullopt,
                    std::optional<double> top = std::nullopt) {
    return RecommendationService::recommendation(c, device, top, std::nullopt, std::nullopt, std::nullopt,
                                                 std::nullopt);
}

TEST(RecommendationService, BaseRecommendationTable) {
    // Builds an input whose pool stretch bounds are set on their own, to test the spread
    // threshold.
    auto pooled = [](std::optional<double> low, std::optional<double> high, std::vector<Group> groups) {
        auto c = consumption(std::move(groups));
        c.poolStretchLow = low;
        c.poolStretchHigh = high;
        return c;
    };
    auto noHigh = candidate("editor", 4, true, std::nullopt);
    auto notProjected = spreadOnly("a");
    notProjected.hasProjection = false;
    const struct {
        const char* name;
        RecommendationInput input;
        std::optional<Device> device;
        std::optional<double> top;
        Recommendation expected;
    } cases[] = {
        {"device 4.1 W beats the application's 4 W", consumption({candidate("editor", 4)}), Device{"Disk", 4.1}, 4.0,
         {Recommendation::UnplugDevice{"Disk", 4.1}}},
        {"device 4 W equal to the application's", consumption({candidate("editor", 4)}), Device{"Disk", 4}, 4.0,
         {Recommendation::QuitApp{"editor", "editor name", std::nullopt, 4, 0.1, 0.2}}},
        {"any device without a candidate, even while measuring", consumption({}, 0), Device{"Disk", 0.1},
         std::nullopt, {Recommendation::UnplugDevice{"Disk", 0.1}}},
        {"no machine watts despite a win", consumption({candidate("editor", 4)}, 0), std::nullopt, std::nullopt,
         {Recommendation::StillMeasuring{}}},
        {"candidates without any projection", consumption({notProjected}), std::nullopt, std::nullopt,
         {Recommendation::StillMeasuring{}}},
        {"no candidates at all", consumption({}), std::nullopt, std::nullopt, {Recommendation::NothingToDo{6, 10}}},
        {"pool stretch 0.0499", pooled(0.0499, 0.2, {spreadOnly("a"), spreadOnly("b")}), std::nullopt, std::nullopt,
         {Recommendation::NothingToDo{6, 10}}},
        {"pool stretch 0.05", pooled(0.05, 0.2, {spreadOnly("a"), spreadOnly("b")}), std::nullopt, std::nullopt,
         {Recommendation::SpreadOut{6, 10, 0.05, 0.2}}},
        {"absent pool high repeats the low", pooled(0.05, std::nullopt, {spreadOnly("a")}), std::nullopt,
         std::nullopt, {Recommendation::SpreadOut{6, 10, 0.05, 0.05}}},
        {"one untrusted candidate spoils the spread", pooled(0.05, 0.2, {spreadOnly("a"), spreadOnly("b", false)}),
         std::nullopt, std::nullopt, {Recommendation::NothingToDo{6, 10}}},
        {"a win without a high stretch carries 0", consumption({noHigh}), std::nullopt, std::nullopt,
         {Recommendation::QuitApp{"editor", "editor name", std::nullopt, 4, 0.1, 0}}},
        {"an untrusted win", consumption({candidate("editor", 4, false)}), std::nullopt, std::nullopt,
         {Recommendation::Untrusted{"editor", "editor name", std::nullopt, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base(c.input, c.device, c.top), c.expected);
    }
}

TEST(RecommendationService, SleepGapAndFactOnlyReplaceEmptyCards) {
    SessionGap gap;
    gap.sleptSeconds = 3600;
    PopoverFact fact;
    // The expected sleep card carries the gap, 3500 s and the count 4 that full() passes in.
    const Recommendation slept{Recommendation::Slept{gap, 3500.0, std::int64_t{4}}};
    const auto nothing = consumption({});
    const auto measuring = consumption({}, 0);
    const auto win = consumption({candidate("editor", 4)});
    auto full = [&](const RecommendationInput& c, std::optional<Device> device, bool withGap, bool withFact) {
        return RecommendationService::recommendation(
            c, device, std::nullopt, withGap ? std::optional(gap) : std::nullopt,
            withGap ? std::optional(3500.0) : std::nullopt, withGap ? std::optional<std::int64_t>(4) : std::nullopt,
            withFact ? std::optional(fact) : std::nullopt);
    };
    // A gap replaces NothingToDo and StillMeasuring but not a win or a device. Without a gap, a
    // fact replaces only NothingToDo.
    EXPECT_EQ(full(nothing, std::nullopt, true, true), slept) << "with a gap the fact is not considered";
    EXPECT_EQ(full(measuring, std::nullopt, true, false), slept);
    EXPECT_EQ(full(win, std::nullopt, true, false), base(win));
    EXPECT_EQ(full(nothing, Device{"Disk", 1}, true, false), base(nothing, Device{"Disk", 1}));
    EXPECT_EQ(full(nothing, std::nullopt, false, true), (Recommendation{Recommendation::Fact{fact}}));
    EXPECT_EQ(full(measuring, std::nullopt, false, true), base(measuring)) << "a fact never replaces measuring";
}

TEST(RecommendationService, ChargingHero) {
    SessionSummary session;
    session.startedAt = Instant::fromMillis(0);
    session.endedAt = Instant::fromMillis(59'000);
    auto hero = [](std::optional<double> draining, bool belongs, std::optional<ACPowerBreakdown> deficit,
                   std::optional<SessionSummary> receipt) {
        return RecommendationService::chargingHero(draining, belongs, deficit, receipt, "io.vantorel.Vantorel");
    };
    // Without measuredSeconds the dates count: 59 s between start and end gives Care. Once
    // measuredSeconds is 60, the receipt is shown.
    EXPECT_EQ(hero(std::nullopt, false, std::nullopt, session), (ChargingHero{ChargingHero::Care{}})) << "59 s";
    session.measuredSeconds = 60;
    EXPECT_EQ(hero(std::nullopt, false, std::nullopt, session), (ChargingHero{ChargingHero::Receipt{session}}));
    session.measuredSeconds = 59;
    // With measuredSeconds 59 the ten-minute span is ignored, so it is Care again.
    session.endedAt = Instant::fromMillis(600'000);
    EXPECT_EQ(hero(std::nullopt, false, std::nullopt, session), (ChargingHero{ChargingHero::Care{}}))
        << "measured seconds come before the dates";

    ACPowerBreakdown breakdown;
    breakdown.machineWatts = 30.4;
    breakdown.adapterWatts = 19.5; // whole watts 30 − 20 = 10
    // The own app's 9 W row and the 1.5 W row give no hero. The deficit is the whole-watt
    // difference of the breakdown, 10, not the 7 passed in.
    breakdown.rows = {{"own", "Vantorel", std::nullopt, 9, {"io.vantorel.Vantorel"}, {}, true},
                      {"small", "Small", std::nullopt, 1.5, {"org.small"}, {}, true}};
    EXPECT_EQ(hero(7.0, true, breakdown, std::nullopt), (ChargingHero{ChargingHero::DeficitUnknown{10}}))
        << "the breakdown's whole deficit, not the charging state's";
    // With no row to name, the draining value's belonging flag picks between DeficitUnknown and
    // NoInflow.
    EXPECT_EQ(hero(7.0, false, breakdown, std::nullopt), (ChargingHero{ChargingHero::NoInflow{}}));
    EXPECT_EQ(hero(7.0, true, std::nullopt, std::nullopt), (ChargingHero{ChargingHero::DeficitUnknown{7}}));
    // Adding a 3 W row yields DeficitHero naming it, even with the belonging flag false.
    breakdown.rows.push_back({"big", "Big", std::nullopt, 3, {"org.big"}, {}, true});
    EXPECT_EQ(hero(7.0, false, breakdown, std::nullopt),
              (ChargingHero{ChargingHero::DeficitHero{breakdown, breakdown.rows[2]}}));
}

} // namespace
} // namespace vantorel
