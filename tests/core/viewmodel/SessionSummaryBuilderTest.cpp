/*
 * Checks SessionSummaryBuilder, which groups energy windows by their session stamp and produces
 * one SessionSummary per session, newest first. Each summary holds start and end, energy, charge,
 * measured time, a twelve-slice power profile, how the session began, and the top applications and
 * baseline share taken from an aggregation service. The Aggregation class records every call and
 * returns its chosen rows only when handed enough windows, so tests can check both what is asked
 * and how the rows become a summary. The helpers share, composition, origin and profile are also
 * checked on their own. Times come from at(), in seconds after T0.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/pipeline/SessionSummaryBuilder.h"

#include "SessionTestWindows.h"

using namespace vantorel;

namespace {
using session_test::T0;
using session_test::at;
using session_test::window;

// A run of back-to-back stamped windows.
std::vector<EnergyWindow> run(double start, int count, double stamp, double energyWh = 0.25) {
    // Window i starts 90·i seconds after start, and its charge goes from 80 − i to 79.5 − i. So
    // six windows run 540 s and fall from 80 % to 74.5 %.
    std::vector<EnergyWindow> ws;
    for (int i = 0; i < count; ++i)
        ws.push_back(window(start + 90.0 * i, energyWh, 80 - i, 79.5 - i, stamp));
    return ws;
}

// The key also serves as the display name; pct is the percent of the session's energy that the
// group consumed.
GroupHistoricalImpact group(std::string key, double pct, std::optional<std::string> icon = std::nullopt) {
    GroupHistoricalImpact g;
    g.key = key;
    g.name = key;
    g.consumedPct = pct;
    g.iconPath = std::move(icon);
    return g;
}

// These flags keep a group out of the application ranking; such groups show up in the baseline
// parts instead.
GroupHistoricalImpact special(std::string key, double pct, bool hardware, bool system, bool unattributed) {
    GroupHistoricalImpact g = group(std::move(key), pct);
    g.isHardware = hardware;
    g.isSystem = system;
    g.isUnattributed = unattributed;
    return g;
}

// Returns chosen rows, like the real one only when at least minWindows windows
// are handed in, and remembers how it was asked.
class Aggregation final : public EnergyAggregationServiceProtocol {
public:
    std::vector<GroupHistoricalImpact> rows;
    // The arguments of one call. Windows are reduced to identifiers so tests can check which
    // windows were passed and in what order.
    struct Call {
        std::vector<std::string> windowIds;
        std::optional<FloorBounds> floorBounds;
        int minWindows = 0;
        std::optional<double> promise;
    };
    // Mutable because the overridden method is const.
    mutable std::vector<Call> calls;

    // These tests do not exercise the other members, which return neutral values.
    double horizonMinutes(const std::vector<EnergyWindow>&) const override { return 0; }
    std::optional<double> stretchFactor(double, double, double) const override { return std::nullopt; }
    using EnergyAggregationServiceProtocol::historicalGroupImpact;
    std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>& windows,
                                                             std::optional<FloorBounds> floorBounds, int minWindows,
                                                             std::optional<double> promise) const override {
        Call c{{}, floorBounds, minWindows, promise};
        for (const auto& w : windows) c.windowIds.push_back(w.id);
        calls.push_back(c);
        // Copies the rule that fewer than minWindows windows yield no rows, so the single-window
        // test sees no applications.
        if (static_cast<int>(windows.size()) < minWindows) return {};
        return rows;
    }
    double groupEnergyWh(const std::vector<EnergyWindow>&, const std::string&) const override { return 0; }
};

std::vector<std::string> keys(const std::vector<SessionBaselinePart>& parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.push_back(p.key);
    return out;
}
} // namespace

// The windows arrive reversed and interleaved, and each session's energy is summed on its own: six
// windows of 0.5 Wh give 3.0 Wh, ten of 0.25 Wh give 2.5 Wh. The application rows add up to 80 %,
// which leaves a baseline share of 0.2. Only the editor has an icon, so it is the sole top path.
TEST(SessionSummaryBuilder, SummarisesEachSessionNewestFirst) {
    Aggregation agg;
    agg.rows = {group("b:editor", 50, "/icons/editor.svg"), group("b:browser", 30)};
    // Two stamped sessions, handed in newest first and out of order.
    auto ws = run(0, 10, 0);
    auto second = run(3600, 6, 3600, 0.5);
    ws.insert(ws.begin(), second.begin(), second.end());
    std::reverse(ws.begin(), ws.end());
    // now is 30 s after the newest window ends. The OS version string is copied into each summary.
    const auto out = SessionSummaryBuilder::summaries(ws, std::nullopt, agg, at(3600 + 540 + 30), "24.04");

    ASSERT_EQ(out.size(), 2u);
    const SessionSummary& newest = out[0];
    EXPECT_EQ(newest.id, "2025-03-01T09:00:00Z");
    EXPECT_EQ(newest.startedAt, at(3600));
    EXPECT_EQ(newest.endedAt, at(3600 + 540));
    EXPECT_DOUBLE_EQ(newest.energyWh, 3.0);
    EXPECT_EQ(newest.startChargePercent, 80);
    EXPECT_EQ(newest.endChargePercent, 74.5);
    EXPECT_EQ(newest.measuredSeconds, 540);
    EXPECT_EQ(newest.osVersion, "24.04");
    EXPECT_EQ(newest.topAppName, "b:editor");
    EXPECT_EQ(newest.topAppPaths, std::vector<std::string>{"/icons/editor.svg"});
    EXPECT_DOUBLE_EQ(newest.baselineShare, 0.2);
    EXPECT_EQ(out[1].id, "2025-03-01T08:00:00Z");
    EXPECT_DOUBLE_EQ(out[1].energyWh, 2.5);

    // One historical aggregation per session, over its own windows in time
    // order, with two windows at least and neither floor bounds nor a promise.
    ASSERT_EQ(agg.calls.size(), 2u);
    // The first call is for the newest session.
    EXPECT_EQ(agg.calls[0].windowIds.size(), 6u);
    EXPECT_EQ(agg.calls[0].windowIds.front(), "2025-03-01T09:00:00Z");
    EXPECT_EQ(agg.calls[1].windowIds.size(), 10u);
    EXPECT_TRUE(std::is_sorted(agg.calls[1].windowIds.begin(), agg.calls[1].windowIds.end()));
    for (const auto& c : agg.calls) {
        EXPECT_EQ(c.minWindows, 2);
        EXPECT_FALSE(c.floorBounds);
        EXPECT_FALSE(c.promise);
    }
}

// The only window begins at 0 but carries a stamp of 30, so the span runs from the stamp to the
// window's end at 90. The window's energy still counts, yet charge, measured time, profile, origin
// and applications all stay empty, and the summary is still returned.
TEST(SessionSummaryBuilder, SessionWithoutWindowsInItsSpanIsEmptyButKept) {
    Aggregation agg;
    agg.rows = {group("b:editor", 50)};
    // The window starts before the session's stamp, so none lies inside the span.
    const std::vector<EnergyWindow> ws = {window(0, 0.3, 80, 79, 30.0)};
    const auto out = SessionSummaryBuilder::summaries(ws, window(-600, 0.3), agg, at(120), std::nullopt);
    ASSERT_EQ(out.size(), 1u);
    const SessionSummary& s = out[0];
    EXPECT_EQ(s.startedAt, at(30));
    EXPECT_EQ(s.endedAt, at(90));
    EXPECT_DOUBLE_EQ(s.energyWh, 0.3);
    EXPECT_EQ(s.startChargePercent, 0);
    EXPECT_EQ(s.endChargePercent, 0);
    EXPECT_EQ(s.measuredSeconds, 0);
    EXPECT_TRUE(s.powerProfile.empty());
    EXPECT_FALSE(s.startReason);
    EXPECT_EQ(s.sleepSecondsBefore, 0);
    EXPECT_FALSE(s.topAppName);
    EXPECT_TRUE(s.topAppPaths.empty());
    EXPECT_TRUE(s.topApps.empty());
    EXPECT_EQ(s.baselineShare, 0);
    EXPECT_TRUE(s.baselineParts.empty());
    EXPECT_FALSE(s.osVersion);
}

// One window is enough for charge, 90 s of measured time and a profile (0.2 Wh over 90 s is 8 W).
// The builder asks for at least two windows, though, so the aggregation returns no rows, and no
// application or baseline is reported.
TEST(SessionSummaryBuilder, SingleWindowHasChargeTimeAndProfileButNoApplications) {
    Aggregation agg;
    agg.rows = {group("b:editor", 50), special("unattributed-cpu", 10, false, false, true)};
    const std::vector<EnergyWindow> ws = {window(0, 0.2, 80, 79.6, 0.0)};
    const auto out = SessionSummaryBuilder::summaries(ws, std::nullopt, agg, at(100), std::nullopt);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].startChargePercent, 80);
    EXPECT_EQ(out[0].endChargePercent, 79.6);
    EXPECT_EQ(out[0].measuredSeconds, 90);
    ASSERT_EQ(out[0].powerProfile.size(), 12u);
    EXPECT_DOUBLE_EQ(out[0].powerProfile[0], 8.0);
    EXPECT_FALSE(out[0].topAppName);
    EXPECT_TRUE(out[0].topApps.empty());
    EXPECT_EQ(out[0].baselineShare, 0);
    EXPECT_TRUE(out[0].baselineParts.empty());
}

// The baseline is one minus the application groups' share: 40 + 30 + 10 = 80 % leaves 0.2, and 60
// % leaves 0.4. Hardware, system and unattributed groups do not count as applications. The parts
// come hardware first, then unattributed-cpu and unattributed-gpu-ane, as fractions (5 % becomes
// 0.05). Over 100 % gives a baseline of 0, not a negative one.
TEST(SessionSummaryBuilder, BaselineAndItsParts) {
    struct Case {
        const char* what;
        std::vector<GroupHistoricalImpact> rows;
        double baseline;
        std::vector<SessionBaselinePart> parts;
    };
    const Case cases[] = {
        {"hardware part of zero is dropped",
         {group("a", 40), group("b", 30), group("c", 10), special("unattributed-cpu", 5, false, false, true),
          special("unattributed-gpu-ane", 20, false, false, true)},
         0.2,
         {{"unattributed-cpu", 0.05}, {"unattributed-gpu-ane", 0.2}}},
        {"hardware first, looked up outside the ranked groups",
         {group("a", 60), special("hardware", 15, true, false, false), special("sys", 5, false, true, false),
          special("unattributed-cpu", 10, false, false, true), special("unattributed-gpu-ane", 10, false, false, true)},
         0.4,
         {{"hardware", 0.2}, {"unattributed-cpu", 0.1}, {"unattributed-gpu-ane", 0.1}}},
        {"over 100 % leaves no baseline", {group("a", 120)}, 0, {}},
        {"no application groups: no baseline, the CPU part still told",
         {special("unattributed-cpu", 30, false, false, true)},
         0,
         {{"unattributed-cpu", 0.3}}},
    };
    for (const auto& c : cases) {
        Aggregation agg;
        agg.rows = c.rows;
        // Four windows, so the two-window minimum is met.
        const auto out = SessionSummaryBuilder::summaries(run(0, 4, 0), std::nullopt, agg, at(400), std::nullopt);
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_NEAR(out[0].baselineShare, c.baseline, 1e-12) << c.what;
        ASSERT_EQ(keys(out[0].baselineParts), keys(c.parts)) << c.what;
        for (std::size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_NEAR(out[0].baselineParts[i].share, c.parts[i].share, 1e-12) << c.what << " " << c.parts[i].key;
    }
    // share takes the first row with the key, as a fraction, and returns 0 for a key that is
    // absent.
    EXPECT_EQ(SessionSummaryBuilder::share("x", {group("x", 25), group("x", 50)}), 0.25); // the first match
    EXPECT_EQ(SessionSummaryBuilder::share("y", {group("x", 25)}), 0);
}

// Ranking is by share, with ties broken by name and then by key. Zero shares and the system group
// are left out, and at most five entries are kept, so Sixth and Idle drop off. topAppPaths come
// from the first three ranks, skipping one that has no icon, which leaves two.
TEST(SessionSummaryBuilder, RankingTopAppsAndIcons) {
    Aggregation agg;
    auto named = [](std::string key, std::string name, double pct, std::optional<std::string> icon) {
        GroupHistoricalImpact g = group(std::move(key), pct, std::move(icon));
        g.name = std::move(name);
        return g;
    };
    agg.rows = {named("b:z", "Mail", 10, "/i/mail-z"),   named("b:a", "Mail", 10, std::nullopt),
                named("b:m", "Browser", 10, "/i/browser"), named("b:top", "Editor", 30, "/i/editor"),
                named("b:5", "Fifth", 5, "/i/fifth"),    named("b:6", "Sixth", 4, "/i/sixth"),
                named("b:0", "Idle", 0, "/i/idle"),      special("sys", 90, false, true, false)};
    const auto out = SessionSummaryBuilder::summaries(run(0, 4, 0), std::nullopt, agg, at(400), std::nullopt);
    ASSERT_EQ(out.size(), 1u);
    const auto& s = out[0];
    // 30, then the three tens by name and then key, then 5 and 4; the system group is no application.
    std::vector<std::string> names;
    for (const auto& a : s.topApps) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Editor", "Browser", "Mail", "Mail", "Fifth"}));
    EXPECT_EQ(s.topApps[2].iconPath, std::nullopt); // b:a before b:z
    EXPECT_EQ(s.topApps[3].iconPath, "/i/mail-z");
    EXPECT_DOUBLE_EQ(s.topApps[0].share, 0.3);
    EXPECT_EQ(s.topAppName, "Editor");
    EXPECT_EQ(s.topAppPaths, (std::vector<std::string>{"/i/editor", "/i/browser"})); // first three ranks only

    // The first name counts even with a share of 0; a share above 100 % is capped at 1.
    EXPECT_TRUE(SessionSummaryBuilder::composition({group("idle", 0)}).empty());
    const auto capped = SessionSummaryBuilder::composition({group("hog", 120)});
    ASSERT_EQ(capped.size(), 1u);
    EXPECT_EQ(capped[0].share, 1);
    // A single zero-share row still names the top app and gives its icon. It ranks no application,
    // though, and leaves the whole session as baseline.
    agg.rows = {group("idle", 0, "/i/idle")};
    const auto idle = SessionSummaryBuilder::summaries(run(0, 4, 0), std::nullopt, agg, at(400), std::nullopt);
    EXPECT_EQ(idle[0].topAppName, "idle");
    EXPECT_EQ(idle[0].topAppPaths, std::vector<std::string>{"/i/idle"});
    EXPECT_TRUE(idle[0].topApps.empty());
    EXPECT_EQ(idle[0].baselineShare, 1);
}

// Slept time is the gap between the earlier window's end and the later window's start, less the
// uptime that passed meanwhile. So 600 − (5060 − 5000) = 540 counts as sleep, while an uptime rise
// of 600 or more leaves none. The 8000 s row is marked staleGap even though 100 s were slept. An
// uptime of 0 on either side gives no reason.
TEST(SessionSummaryBuilder, OriginOfASession) {
    // The earlier window ends at 10:00:00; the session's first starts at 10:10:00.
    struct Case {
        const char* what;
        double earlierUptime, laterUptime, gapSeconds;
        std::optional<SessionBoundary::Reason> reason;
        double slept;
    };
    using R = SessionBoundary::Reason;
    const Case cases[] = {
        {"slept 540 s", 5000, 5060, 600, R::sleep, 540},
        {"no uptime before", 0, 5060, 600, std::nullopt, 0},
        {"no uptime after", 5000, 0, 600, std::nullopt, 0},
        {"awake the whole gap", 5000, 5600, 600, std::nullopt, 0},
        {"awake for more than the gap", 5000, 5900, 600, std::nullopt, 0},
        {"long awake gap", 5000, 5000 + 7900, 8000, R::staleGap, 100},
        // After a reboot the machine has been up for its new uptime: it slept
        // at most the rest of the gap, never more than the gap.
        {"reboot, up 100 s since boot", 5000, 100, 600, R::reboot, 500},
        {"reboot, up longer than the gap", 5000, 700, 600, R::reboot, 0},
        {"reboot long after", 90'000, 60, 86'400, R::reboot, 86'340},
    };
    for (const auto& c : cases) {
        EnergyWindow before = window(0, 0.2);
        // The earlier window lasts 90 s, so it ends on the hour that the gap is measured from.
        // Remaining energy falls from 40 to 39 Wh across the gap.
        before.timestamp = *Instant::parseIdentifier("2025-03-01T09:58:30Z");
        before.uptimeSeconds = c.earlierUptime;
        before.lastRawRemainingWh = 40;
        EnergyWindow first = window(0, 0.2);
        first.timestamp = Instant::parseIdentifier("2025-03-01T10:00:00Z")->addingSeconds(c.gapSeconds);
        first.uptimeSeconds = c.laterUptime;
        first.firstRemainingWh = 39;
        // origin takes pointers, so either side can be absent.
        const auto o = SessionSummaryBuilder::origin(&before, &first);
        EXPECT_EQ(o.reason, c.reason) << c.what;
        EXPECT_DOUBLE_EQ(o.sleptSeconds, c.slept) << c.what;
        EXPECT_GE(o.sleptSeconds, 0) << c.what;
        EXPECT_LE(o.sleptSeconds, c.gapSeconds) << c.what;
    }

    // Windows 60 s apart, with 20 s of uptime passing between them.
    EnergyWindow a = window(0, 0.2), b = window(60, 0.2);
    a.uptimeSeconds = 1000;
    b.uptimeSeconds = 1020;
    // A missing side yields the default Origin.
    EXPECT_EQ(SessionSummaryBuilder::origin(nullptr, &b), SessionSummaryBuilder::Origin{});
    EXPECT_EQ(SessionSummaryBuilder::origin(&a, nullptr), SessionSummaryBuilder::Origin{});
    // Overlapping windows (later starts before the earlier ends): nothing slept.
    EXPECT_EQ(SessionSummaryBuilder::origin(&a, &b).sleptSeconds, 0);
    // Both marked on battery and without a full capacity: a rising pack is never "adapter".
    a.lastRawRemainingWh = 30;
    a.lastRawRemainingMAh = 2000;
    b.timestamp = at(150);
    b.firstRemainingWh = 45;
    b.lastRawRemainingMAh = 4000;
    b.uptimeSeconds = 1080;
    // b now starts 60 s after a ends while 80 s of uptime pass, so no sleep is found either.
    EXPECT_EQ(SessionSummaryBuilder::origin(&a, &b).reason, std::nullopt);
}

// A window before the session, handed in with the rest, decides how the session began even when an
// anchor is given. It ended 900 s before the session while uptime rose from 9900 to 10000, so 900
// − 100 = 800 s were slept.
TEST(SessionSummaryBuilder, WindowBeforeTheSessionWinsOverTheAnchor) {
    Aggregation agg;
    auto sessionAt = [](double start) {
        auto ws = run(start, 4, start);
        // The session's windows get an uptime of 10000 plus their offset, so uptime runs in step
        // with the clock.
        for (auto& w : ws) w.uptimeSeconds = 10'000 + w.timestamp.secondsSince(at(start));
        return ws;
    };
    auto windowWithUptime = [](double start, double uptime, std::optional<double> stamp = std::nullopt) {
        EnergyWindow w = window(start, 0.2, 90, 89.5, stamp);
        w.uptimeSeconds = uptime;
        return w;
    };
    // A handed-in window before the session: it ended 900 s before with 100 s of uptime passing.
    auto ws = sessionAt(3600);
    // Stamped with its own start, so it forms a separate, earlier session.
    ws.push_back(windowWithUptime(3600 - 990, 9'900, 3600.0 - 990));
    // 20000 s of uptime against the session's 10000 reads as a reboot.
    const EnergyWindow anchor = windowWithUptime(0, 20'000); // would read as a reboot
    const Instant now = at(3600 + 400);
    auto out = SessionSummaryBuilder::summaries(ws, anchor, agg, now, std::nullopt);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].startReason, SessionBoundary::Reason::sleep);
    EXPECT_EQ(out[0].sleepSecondsBefore, 800);

    // Without one, the anchor tells; an anchor at or after the start is ignored.
    out = SessionSummaryBuilder::summaries(sessionAt(3600), anchor, agg, now, std::nullopt);
    EXPECT_EQ(out[0].startReason, SessionBoundary::Reason::reboot);
    // Anchors that start at or after the session start are ignored: no reason and no sleep.
    for (double anchorStart : {3600.0, 3690.0}) {
        out = SessionSummaryBuilder::summaries(sessionAt(3600), windowWithUptime(anchorStart, 1), agg, now,
                                               std::nullopt);
        EXPECT_EQ(out[0].startReason, std::nullopt) << anchorStart;
        EXPECT_EQ(out[0].sleepSecondsBefore, 0) << anchorStart;
    }
}

// The profile cuts the span, from the first window's start to the last window's end, into twelve
// slices. Each slice gets the energy of the windows starting in it, divided by their combined
// duration, in watts. No windows or a zero span gives an empty profile.
TEST(SessionSummaryBuilder, PowerProfile) {
    EXPECT_TRUE(SessionSummaryBuilder::profile({}).empty());
    EXPECT_TRUE(SessionSummaryBuilder::profile({window(0, 0.2, 80, 79, std::nullopt, 0)}).empty()); // no span

    // 0.25 Wh over one 90 s window is 10 W, all of it in the first slice.
    const auto one = SessionSummaryBuilder::profile({window(0, 0.25)});
    ASSERT_EQ(one.size(), 12u);
    EXPECT_DOUBLE_EQ(one[0], 10.0);
    for (std::size_t i = 1; i < 12; ++i) EXPECT_EQ(one[i], 0) << i;

    // 1,080 s: twelve slices of 90 s. A 90 s window starting at 45 s lies in
    // the first slice by its start; the gap leaves slices at 0.
    const std::vector<EnergyWindow> ws = {window(0, 0.25), window(45, 0.5), window(540, 0.1, 80, 79, std::nullopt, 45),
                                          window(990, 0.2)};
    const auto p = SessionSummaryBuilder::profile(ws);
    ASSERT_EQ(p.size(), 12u);
    EXPECT_DOUBLE_EQ(p[0], 0.75 / (180.0 / 3600)); // 15 W
    EXPECT_EQ(p[1], 0);
    EXPECT_DOUBLE_EQ(p[6], 8.0);
    EXPECT_DOUBLE_EQ(p[11], 8.0);
}

// The identifier drops the fraction of a second, while startedAt keeps it.
TEST(SessionSummaryBuilder, IdentifierIsTheStartToTheWholeSecond) {
    Aggregation agg;
    auto ws = run(0, 4, 0);
    for (auto& w : ws) w.sessionStartedAt = at(0.75);
    const auto out = SessionSummaryBuilder::summaries(ws, std::nullopt, agg, at(400), std::nullopt);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, "2025-03-01T08:00:00Z");
    EXPECT_EQ(out[0].startedAt, at(0.75));
}

// The stamps run 0, 360, then 0 again. The two stamp-0 runs merge into one summary from 0 to 1080,
// with 4 + 16 Wh. It comes first because its newest part is the latest, and the stamp-360 run
// follows it.
TEST(SessionSummaryBuilder, SessionsSharingAnIdentifierBecomeOneSummary) {
    Aggregation agg;
    const Instant now = at(2000);
    // A stamp that comes back after another one gives two sessions with one id.
    auto ws = run(0, 4, 0, 1.0);
    auto other = run(360, 4, 360, 2.0);
    auto again = run(720, 4, 0, 4.0);
    ws.insert(ws.end(), other.begin(), other.end());
    ws.insert(ws.end(), again.begin(), again.end());
    auto out = SessionSummaryBuilder::summaries(ws, std::nullopt, agg, now, std::nullopt);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, "2025-03-01T08:00:00Z"); // at the place of the newest part
    EXPECT_EQ(out[0].startedAt, at(0));
    EXPECT_EQ(out[0].endedAt, at(1080));
    EXPECT_DOUBLE_EQ(out[0].energyWh, 4 * 1.0 + 4 * 4.0); // both parts' energy, not one of them
    EXPECT_EQ(out[1].id, "2025-03-01T08:06:00Z");

    // Stamps within one second: one summary from the earlier start.
    ws = run(0, 4, 0.2);
    auto late = run(360, 4, 0.7);
    ws.insert(ws.end(), late.begin(), late.end());
    out = SessionSummaryBuilder::summaries(ws, std::nullopt, agg, now, std::nullopt);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].startedAt, at(0.2));
    EXPECT_EQ(out[0].endedAt, at(720));
    EXPECT_DOUBLE_EQ(out[0].energyWh, 2.0);
}
