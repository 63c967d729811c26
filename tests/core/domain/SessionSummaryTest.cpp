/*
 * Exercises the figures SessionSummary derives from its wall span, measured seconds, energy,
 * charge and app shares, and its row round trip through encodeRow and decodeRow. Every case starts
 * from the session helper, which fixes the start at 09:00 so only span, measured time and energy
 * vary. Table-driven cases put each limit on both sides, for example 60 W versus 61 W and exactly
 * half versus just under half measured.
 */
#include <gtest/gtest.h>

#include "core/domain/RecordCodec.h"
#include "core/domain/SessionSummary.h"

using namespace vantorel;

namespace {
const Instant nine = *Instant::parseColumn("2025-03-01 09:00:00.000");

// endedAt is offset from the fixed start, so a negative wallSeconds puts the end before the start;
// the id is taken from the start instant.
SessionSummary session(double wallSeconds, double measuredSeconds, double energyWh) {
    return SessionSummary{.id = nine.identifier(),
                          .startedAt = nine,
                          .endedAt = nine.addingSeconds(wallSeconds),
                          .energyWh = energyWh,
                          .measuredSeconds = measuredSeconds};
}
} // namespace

TEST(SessionSummary, IsTrustworthy) {
    struct Case {
        double wall, measured, energy;
        bool expect;
        const char* why;
    };
    // With 3600 s measured, energy in Wh equals average watts, so 60 passes and 61 fails. With
    // nothing measured, the wall span is used instead: 59 Wh over 3600 s is 59 W. Zero or NaN
    // energy is never trusted.
    const Case cases[] = {
        {7200, 3600, 5, true, "exactly half measured is enough"},
        {7200, 3599, 5, false, "less than half measured"},
        {3600, 3600, 61, false, "61 W average"},
        {3600, 3600, 60, true, "60 W average"},
        {0, 0, 5, false, "nothing measured, no span"},
        {3600, 3600, 0, false, "no energy"},
        {3600, 0, 59, true, "wall span alone"},
        {3600, 0, 61, false, "wall span alone, too much"},
        {-60, 3600, 5, true, "negative span skips the share test"},
        {3600, 3600, std::numeric_limits<double>::quiet_NaN(), false, "NaN energy"},
    };
    for (const auto& c : cases) EXPECT_EQ(session(c.wall, c.measured, c.energy).isTrustworthy(), c.expect) << c.why;
}

TEST(SessionSummary, PointsPerHour) {
    struct Case {
        double start, end, wall;
        std::optional<double> expect;
    };
    // 80 → 70 over 7200 s is 10 points in 2 hours, so 5. No drop, a rise, a zero charge at either
    // end or a zero span all give nullopt.
    const Case cases[] = {
        {80, 70, 7200, 5}, {80, 80, 7200, std::nullopt}, {80, 0, 7200, std::nullopt},
        {80, 70, 0, std::nullopt}, {0, 70, 7200, std::nullopt}, {70, 80, 7200, std::nullopt},
    };
    for (const auto& c : cases) {
        SessionSummary s = session(c.wall, 600, 1); // uses the wall span, not the measured time
        s.startChargePercent = c.start;
        s.endChargePercent = c.end;
        EXPECT_EQ(s.pointsPerHour(), c.expect) << c.start << "→" << c.end << " over " << c.wall;
    }
}

TEST(SessionSummary, CostMinutesAndMinutes) {
    const SessionSummary s = session(7200, 1800, 10);
    struct Case {
        double share;
        std::optional<double> expect;
    };
    // 1800 measured seconds are 30 minutes, so share 0.25 gives 7.5. Shares above 1 cap at the
    // full 30, and zero, negative and NaN shares give nullopt.
    const Case cases[] = {{0.25, 7.5}, {1.5, 30}, {1, 30}, {-0.1, std::nullopt}, {0, std::nullopt},
                          {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(s.costMinutes(c.share), c.expect) << c.share;
    // With no measured time there is no cost for any share, in range or not.
    for (double share : {0.25, 1.0, -1.0}) EXPECT_EQ(session(7200, 0, 10).costMinutes(share), std::nullopt);
    // minutes works like costMinutes but returns a number: 0.5 of 30 is 15, 2 caps at 30, and an
    // unmeasured session uses its 120 wall minutes, so 60.
    EXPECT_EQ(s.minutes(0.5), 15);
    EXPECT_EQ(s.minutes(2), 30);
    EXPECT_EQ(session(7200, 0, 10).minutes(0.5), 60); // wall span when nothing measured
}

TEST(SessionSummary, ShownSpan) {
    const SessionSummary s = session(3600, 3600, 10);
    // 3900 s after the start is five minutes past the 60-minute end.
    const Instant fiveAfter = nine.addingSeconds(3900);
    // With true the span runs to the given instant (65 minutes); with false it stops at the stored
    // end (60).
    EXPECT_EQ(s.shownWallMinutes(fiveAfter, true), 65);
    EXPECT_EQ(s.shownWallMinutes(fiveAfter, false), 60);
    EXPECT_EQ(s.shownEnd(nine, true), s.endedAt); // now before the end: the end
    // A session whose end precedes its start shows 0 minutes, not a negative span.
    EXPECT_EQ(session(-600, 0, 1).shownWallMinutes(fiveAfter, false), 0);
}

TEST(SessionSummary, DominantAppAndShares) {
    SessionSummary s = session(3600, 3600, 10);
    s.topApps = {{"A", std::nullopt, 0.4}, {"B", std::nullopt, 0.6}};
    // A dominant app needs a share strictly above one half, so 0.6 wins, while a lone 0.5 or a 0.5
    // tie gives none.
    EXPECT_EQ(s.dominantAppIndex(), 1u);
    s.topApps = {{"A", std::nullopt, 0.5}};
    EXPECT_EQ(s.dominantAppIndex(), std::nullopt);
    s.topApps = {{"A", std::nullopt, 0.5}, {"B", std::nullopt, 0.5}};
    EXPECT_EQ(s.dominantAppIndex(), std::nullopt);

    SessionSummary unmeasured = session(3600, 0, 10);
    unmeasured.topApps = {{"A", std::nullopt, 0.9}};
    // With no measured time, app shares count only once baselineShare is set; then the 0.9 app
    // becomes dominant.
    EXPECT_FALSE(unmeasured.hasMachineShares());
    EXPECT_EQ(unmeasured.dominantAppIndex(), std::nullopt);
    unmeasured.baselineShare = 0.05;
    EXPECT_EQ(unmeasured.dominantAppIndex(), 0u);

    s.baselineShare = 0.9;
    // appsExplainLittle turns true only once baselineShare is above 0.9.
    EXPECT_FALSE(s.appsExplainLittle());
    s.baselineShare = 0.91;
    EXPECT_TRUE(s.appsExplainLittle());
}

TEST(SessionSummary, DurationsAndAverage) {
    // A zero span averages 0 W rather than dividing by zero; 5 Wh over the 3600 measured seconds
    // is 5 W, and over the 7200 wall seconds when nothing is measured it is 2.5 W.
    EXPECT_EQ(session(0, 0, 5).averageWatts(), 0);
    EXPECT_EQ(session(7200, 3600, 5).averageWatts(), 5);
    EXPECT_EQ(session(7200, 0, 5).averageWatts(), 2.5);
    EXPECT_EQ(session(7200, 3600, 5).durationMinutes(), 60);
    EXPECT_EQ(session(7200, 3600, 5).wallMinutes(), 120);
    SessionSummary s = session(3600, 0, 1);
    s.startChargePercent = 80;
    s.endChargePercent = 62.5;
    // Spent charge is start minus end: 80 − 62.5 = 17.5.
    EXPECT_EQ(s.chargeSpentPercent(), 17.5);
}

TEST(SessionSummary, StartReasonColumn) {
    SessionSummary s = session(3600, 3600, 10);
    StoredRow row = encodeRow(s);
    // An absent reason is stored as an empty value and decodes back to nullopt.
    EXPECT_EQ(*row.find("startReason"), StoredValue{});
    EXPECT_EQ(decodeRow<SessionSummary>(row)->startReason, std::nullopt);
    struct Case {
        const char* text;
        std::optional<SessionBoundary::Reason> expect;
    };
    // Only the exact, case-sensitive names decode; any other text, including an empty string,
    // makes the whole row fail rather than giving a null reason.
    const Case cases[] = {{"reboot", SessionBoundary::Reason::reboot},
                          {"adapter", SessionBoundary::Reason::adapter},
                          {"sleep", SessionBoundary::Reason::sleep},
                          {"staleGap", SessionBoundary::Reason::staleGap},
                          {"Sleep", std::nullopt},
                          {"stale_gap", std::nullopt},
                          {"", std::nullopt}};
    for (const auto& c : cases) {
        row.set("startReason", std::string(c.text));
        const auto decoded = decodeRow<SessionSummary>(row);
        EXPECT_EQ(decoded.has_value(), c.expect.has_value()) << c.text;
        if (decoded) {
            EXPECT_EQ(decoded->startReason, c.expect);
            s.startReason = c.expect;
            // Encoding the decoded reason writes back the same text, so valid names round-trip.
            EXPECT_EQ(*encodeRow(s).find("startReason"), StoredValue{std::string(c.text)});
        }
    }
}

TEST(SessionSummary, NestedAppsAreStrict) {
    StoredRow row = encodeRow(session(3600, 3600, 10));
    struct Case {
        const char* apps;
        bool ok;
    };
    // Each topApps entry needs a name and a numeric share; iconPath may be null. Text that is not
    // JSON fails the row.
    const Case cases[] = {
        {R"([{"name":"A","share":0.5}])", true},
        {R"([{"name":"A","share":0.5,"iconPath":null}])", true},
        {R"([{"share":0.5}])", false},
        {R"([{"name":"A"}])", false},
        {R"([{"name":"A","share":"half"}])", false},
        {R"(not json)", false},
    };
    for (const auto& c : cases) {
        row.set("topApps", std::string(c.apps));
        EXPECT_EQ(decodeRow<SessionSummary>(row).has_value(), c.ok) << c.apps;
    }
    // The loop left an invalid topApps value in the row, so it is rebuilt before the other nested
    // columns are checked.
    row = encodeRow(session(3600, 3600, 10));
    // baselineParts entries need both key and share, and every powerProfile element must be a
    // number.
    row.set("baselineParts", std::string(R"([{"key":"hardware"}])"));
    EXPECT_FALSE(decodeRow<SessionSummary>(row));
    row.set("baselineParts", std::string(R"([{"key":"hardware","share":0.1}])"));
    EXPECT_TRUE(decodeRow<SessionSummary>(row));
    row.set("powerProfile", std::string(R"([1.0,"2"])"));
    EXPECT_FALSE(decodeRow<SessionSummary>(row));
}
