/*
 * Fixes the wire form of analytics events: each event's name, string parameters and optional
 * number, the keys of the weekly pulse, exact parsing of card kinds, and the mapping from counter
 * failures to reason names.
 */
#include <gtest/gtest.h>

#include "core/analytics/AnalyticsEvent.h"

namespace vantorel {
namespace {

using Parameters = std::map<std::string, std::string>;

// One expected wire form: name, parameter map and float value, with nullopt meaning no number is
// sent.
struct WireCase {
    const char* label;
    AnalyticsEvent event;
    std::string name;
    Parameters parameters;
    std::optional<double> floatValue;
};

TEST(AnalyticsEvent, WireFormOfEveryFunnelEvent) {
    // Funnel names and keys share the "Funnel." prefix. Receipts send measured minus promised as
    // the float value: 25 - 40 = -15 and 1200 - (-3) = 1203. First measurement repeats its minutes
    // there.
    const std::vector<WireCase> cases{
        {"first launch", AnalyticsEvent::FirstLaunch{}, "Funnel.firstLaunch", {}, std::nullopt},
        {"first measurement", AnalyticsEvent::FirstMeasurement{12}, "Funnel.firstMeasurement",
         {{"Funnel.minutesToFirst", "12"}}, 12.0},
        {"card", AnalyticsEvent::RecommendationShown{CardKind::adapterShort}, "Funnel.recommendationShown",
         {{"Funnel.card", "adapterShort"}}, std::nullopt},
        {"quit", AnalyticsEvent::QuitPerformed{}, "Funnel.quitPerformed", {}, std::nullopt},
        {"receipt", AnalyticsEvent::ReceiptShown{40, 25, ReceiptOutcome::inconclusive}, "Funnel.receiptShown",
         {{"Funnel.promisedMinutes", "40"}, {"Funnel.measuredMinutes", "25"}, {"Funnel.outcome", "inconclusive"}},
         -15.0},
        {"negative minutes have a plain minus", AnalyticsEvent::ReceiptShown{-3, 1200, ReceiptOutcome::measured},
         "Funnel.receiptShown",
         {{"Funnel.promisedMinutes", "-3"}, {"Funnel.measuredMinutes", "1200"}, {"Funnel.outcome", "measured"}},
         1203.0},
        {"stats", AnalyticsEvent::StatsWindowOpened{}, "Funnel.statsWindowOpened", {}, std::nullopt},
        {"no battery", AnalyticsEvent::NoBattery{NoBatteryReason::noData}, "Funnel.noBattery",
         {{"Funnel.reason", "noData"}}, std::nullopt},
        {"counters", AnalyticsEvent::SoCCountersMissing{CountersMissingReason::subscription},
         "Funnel.socCountersMissing", {{"Funnel.reason", "subscription"}}, std::nullopt},
    };
    // Each case checks all three parts of the wire form, so a change to any one of them shows up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.event.name(), c.name);
        EXPECT_EQ(c.event.parameters(), c.parameters);
        EXPECT_EQ(c.event.floatValue(), c.floatValue);
    }
}

TEST(AnalyticsEvent, WeekPulseKeysAllCarryThePulseAreaAndTheSavedMinutesOnlyAsNumber) {
    WeekPulse::Raw raw;
    raw.weeksSinceInstall = 3;
    raw.batteryDays = 4;
    raw.savedMinutes = 37.5;
    raw.topCard = CardKind::fact;
    const AnalyticsEvent event{WeekPulse(raw)};

    EXPECT_EQ(event.name(), "Pulse.week");
    EXPECT_EQ(event.floatValue(), 37.5);
    const auto parameters = event.parameters();
    // Three weeks since install is sent as "2", and the top card is sent by its raw value.
    EXPECT_EQ(parameters.at("Pulse.week"), "2");
    EXPECT_EQ(parameters.at("Pulse.topCard"), "fact");
    // Every key has the "Pulse." prefix, and no value holds the saved minutes, which travel only
    // as the float value.
    for (const auto& [key, value] : parameters) {
        EXPECT_EQ(key.rfind("Pulse.", 0), 0U) << key;
        EXPECT_EQ(value.find("37.5"), std::string::npos) << key;
    }
    EXPECT_EQ(parameters.count("Pulse.savedMinutes"), 0U);
}

TEST(AnalyticsEvent, CardKindIsBuiltOnlyFromItsExactRawValues) {
    EXPECT_EQ(cardKindFromRaw("quitApp"), CardKind::quitApp);
    // Every listed card kind must round-trip through its raw value.
    for (auto card : allCardKinds) EXPECT_EQ(cardKindFromRaw(rawValue(card)), card);
    // Parsing is exact: a changed letter case, a trailing space, an empty text or another word
    // gives nothing.
    for (const char* other : {"", "QuitApp", "quitApp ", "recommendation"}) EXPECT_FALSE(cardKindFromRaw(other)) << other;
}

TEST(AnalyticsEvent, CounterFailuresMapByName) {
    using U = ManagedPowerProvider::Unavailable;
    // Each Unavailable case maps to an analytics reason whose raw value matches its own name.
    for (auto [failure, reason] : {std::pair{U::library, "library"}, {U::group, "group"},
                                   {U::subscription, "subscription"}, {U::layout, "layout"}, {U::mismatch, "mismatch"}})
        EXPECT_EQ(rawValue(analyticsReason(failure)), reason);
}

} // namespace
} // namespace vantorel
