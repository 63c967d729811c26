/*
 * Checks the one-line recap a session summary renders for a New York locale, and the day label
 * that begins it. Each check pins the process locale with ScopedLocale, then compares the full
 * text: day label, time range, rounded charge change and the app the session was mostly spent in.
 * A table then varies charge and app data on one base session to show when each tail part is
 * dropped or replaced.
 */
#include <gtest/gtest.h>

#include "core/domain/SessionSummary.h"

using namespace vantorel;

namespace {
const LocaleContext ny{"en_US", "America/New_York"};
// Dereferences parseColumn's optional without a check, so only well-formed column text may be
// passed here.
Instant recapColumn(const char* text) { return *Instant::parseColumn(text); }

SessionSummary recapSession() {
    // 09:05 and 11:40 in New York (EST, UTC−5).
    return SessionSummary{.id = "x",
                          .startedAt = recapColumn("2025-03-05 14:05:00.000"),
                          .endedAt = recapColumn("2025-03-05 16:40:00.000"),
                          .energyWh = 10,
                          .startChargePercent = 80.4,
                          .endChargePercent = 61.5,
                          .topApps = {{"Editor", std::nullopt, 0.6}}};
}
} // namespace

TEST(SessionSummary, DatedRecap) {
    ScopedLocale pinned(ny);
    const Instant sameDay = recapColumn("2025-03-05 20:00:00.000");
    // 80.4 rounds down to 80 and 61.5 rounds up to 62; the lone app, at share 0.6, is named after
    // "mostly".
    EXPECT_EQ(recapSession().datedRecap(sameDay, ny), "Today 9:05\u202FAM\u201311:40\u202FAM \u00B7 80% \u2192 62% \u00B7 mostly \u2014 Editor");

    struct Case {
        double start, end;
        std::vector<SessionApp> apps;
        std::optional<std::string> topName;
        const char* tail;
    };
    // A zero start or a charge that rises drops the charge part. An unchanged 60 → 60 also drops
    // it, and the name falls back to topAppName when topApps is empty. A topApps entry wins over
    // topAppName even at share 0.2.
    const Case cases[] = {
        {80.4, 61.5, {}, std::nullopt, " \u00B7 80% \u2192 62%"},
        {80.5, 62.5, {}, std::nullopt, " \u00B7 81% \u2192 63%"}, // halves away from zero
        {0, 61.5, {}, std::nullopt, ""},
        {60, 70, {}, std::nullopt, ""},
        {60, 60, {}, "Browser", " \u00B7 mostly \u2014 Browser"},
        {60, 0, {{"Editor", std::nullopt, 0.2}}, "Browser", " \u00B7 mostly \u2014 Editor"},
    };
    for (const auto& c : cases) {
        SessionSummary s = recapSession();
        s.startChargePercent = c.start;
        s.endChargePercent = c.end;
        s.topApps = c.apps;
        s.topAppName = c.topName;
        // Start, end and sameDay never change, so the head is the same for every case.
        const std::string head = "Today 9:05\u202FAM\u201311:40\u202FAM";
        EXPECT_EQ(s.datedRecap(sameDay, ny), head + c.tail) << c.start << " " << c.end;
    }
}

TEST(SessionSummary, DayLabel) {
    ScopedLocale pinned(ny);
    const SessionSummary s = recapSession();
    EXPECT_EQ(s.dayLabel(recapColumn("2025-03-05 20:00:00.000"), ny), "Today");
    // 15:00 UTC on March 6 is the next local day in New York, and four days on the label falls
    // back to month and day.
    EXPECT_EQ(s.dayLabel(recapColumn("2025-03-06 15:00:00.000"), ny), "Yesterday");
    EXPECT_EQ(s.dayLabel(recapColumn("2025-03-09 15:00:00.000"), ny), "March 5");
}
