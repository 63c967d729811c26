/*
 * Tests PulseReporter's weekly "Pulse.week" event and its two static helpers, sleepShare and
 * floorEvidence. The Pulse bundle wires a recording service, counters and a funnel to four source
 * callbacks, each counting its calls. The first reportIfDue starts a week, and a call a week later
 * sends the closed week from the counters. That send happens only after the notification
 * permission has been answered, once per answer. floorEvidence reads the stored floor regressions
 * and a week of energy windows to report how many windows sat at the floor in use.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "RecordingService.h"
#include "core/analytics/PulseReporter.h"

namespace vantorel {
namespace {

using testing::RecordingService;

// Seconds in seven days.
constexpr double week = 604'800;
const Instant t0 = Instant::fromSeconds(1'741'330'800);

struct Pulse {
    MemoryPreferences defaults;
    ManualClock clock{t0};
    RecordingService service;
    UsageCounters counters{defaults};
    FunnelTracker funnel{service, counters, defaults, clock};
    std::vector<SessionSummary> sessions;
    // Counts calls to all four sources, so a dropped week can be shown to have consulted none.
    int sourceCalls = 0;
    // The permission's answer: given at once unless the test holds it back.
    std::optional<NotifyAuth> permission = NotifyAuth::granted;
    // Replies held back when permission is empty, so a test can answer later or twice.
    std::vector<std::function<void(NotifyAuth)>> asked;
    // Sources in the order the aggregate takes them: sessions, the pulse's value (always 42), the
    // permission request, and a floor source that returns none.
    PulseReporter reporter{funnel, counters,
                           PulseReporter::Sources{
                               [this] { ++sourceCalls; return sessions; },
                               [this] { ++sourceCalls; return 42.0; },
                               [this](std::function<void(NotifyAuth)> reply) {
                                   ++sourceCalls;
                                   if (permission) reply(*permission);
                                   else asked.push_back(std::move(reply));
                               },
                               [this] { ++sourceCalls; return std::optional<FloorPulse>{}; },
                           }};

    // Filters out everything but the weekly pulse.
    std::vector<testing::SentEvent> pulses() const {
        std::vector<testing::SentEvent> out;
        for (auto& e : service.sent())
            if (e.name == "Pulse.week") out.push_back(e);
        return out;
    }
};

// For example, a start with hours 2 ends 7200 s later. The id comes from the start instant, and
// the sleep seconds come before the session.
SessionSummary session(Instant start, double hours, double fromPercent, double toPercent,
                       std::optional<SessionBoundary::Reason> reason = std::nullopt, double sleptBefore = 0) {
    SessionSummary s;
    s.id = start.identifier();
    s.startedAt = start;
    s.endedAt = start.addingSeconds(hours * 3600);
    s.startChargePercent = fromPercent;
    s.endChargePercent = toPercent;
    s.startReason = reason;
    s.sleepSecondsBefore = sleptBefore;
    return s;
}

// A completed, usable window of `avgWatts`.
EnergyWindow usableWindow(double avgWatts) {
    // 90 s at the given watts: 7.3 W gives 7.3 × 90 / 3600 = 0.1825 Wh.
    EnergyWindow w;
    w.isCompleted = true;
    w.isMeasurementValid = true;
    w.durationSeconds = 90;
    w.avgWatts = avgWatts;
    w.totalEnergyWh = avgWatts * 90 / 3600;
    return w;
}

// Records `reps` rounds of ten display-off points on `configuration` whose
// fit has its floor in the middle of the band and half the band as its
// error, so the band it reports is [low, high] when that is trustworthy.
void recordBand(FloorRegressionStore& store, const std::string& configuration, double low, double high,
                int reps = 4) {
    // For example, low 6.0 and high 7.0 give a floor of 6.5 and an error of 0.5.
    const double floor = (low + high) / 2, error = (high - low) / 2;
    std::vector<double> xs;
    for (int r = 0; r < reps; ++r)
        for (int i = 0; i < 10; ++i) xs.push_back(1 + 0.5 * i);
    const double n = static_cast<double>(xs.size());
    double xb = 0;
    for (double x : xs) xb += x / n;
    double sxx = 0;
    for (double x : xs) sxx += (x - xb) * (x - xb);
    // Residuals of ±a, alternating within each chip-watt value, leave the
    // slope and the floor exact and set the floor's standard error.
    const double s2 = std::pow(error / FloorRegression::standardErrorInflation, 2) / (1 / n + xb * xb / sxx);
    // With every residual ±a, s² = n·a²/(n − 2), so a = sqrt(s²(n − 2)/n).
    const double a = std::sqrt(s2 * (n - 2) / n);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // The sign flips every round of ten. With an even number of rounds, each x gets as many +a
        // as −a, so the fitted line stays y = floor + 2x.
        const double sign = (i / 10) % 2 == 0 ? 1 : -1;
        store.recordPoint(xs[i], floor + 2 * xs[i] + sign * a, 0, configuration,
                          std::chrono::seconds(static_cast<int>(i)));
    }
    const auto bounds = store.floorBounds(configuration);
    // A band is trusted only when its error is at most 1.5 W. For example, 6.0–7.0 (error 0.5) is
    // trusted, and 4.0–8.0 (error 2.0) is not.
    ASSERT_EQ(bounds.has_value(), error <= 1.5) << "a band is trusted up to 1.5 W of error";
    if (bounds) {
        EXPECT_NEAR(bounds->low, low, 1e-9);
        EXPECT_NEAR(bounds->high, high, 1e-9);
    }
}

// The first call only starts the week. Nine listed battery days are reported as 7. The pulse's
// value comes from the source returning 42, and only one pulse goes despite a further check an
// hour later.
TEST(PulseReporter, AClosedWeekIsSentOnceWithItsBucketsAndNumber) {
    Pulse p;
    p.reporter.reportIfDue(t0); // starts the first week
    p.defaults.setStringList(UsageCounters::batteryDaysKey,
                             {"2025-3-1", "2025-3-2", "2025-3-3", "2025-3-4", "2025-3-5", "2025-3-6", "2025-3-7",
                              "2025-3-8", "2025-3-9"});
    p.counters.notePopoverOpened();
    p.counters.noteNotificationShown(BannerKind::drain);

    p.reporter.reportIfDue(t0.addingSeconds(week));
    const auto sent = p.pulses();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].floatValue, 42.0);
    const auto& params = sent[0].parameters;
    EXPECT_EQ(params.at("Pulse.batteryDays"), "7");
    EXPECT_EQ(params.at("Pulse.week"), "0"); // no install instant: week 1
    EXPECT_EQ(params.at("Pulse.popoverOpens"), "1");
    EXPECT_EQ(params.at("Pulse.notifyShownDrain"), "1");
    EXPECT_EQ(params.at("Pulse.notifyShownNight"), "0");
    EXPECT_EQ(params.at("Pulse.notifyAuth"), "granted");
    // With no sessions and no floor result, these parameters are left out rather than sent empty.
    EXPECT_EQ(params.count("Pulse.sleepShare"), 0U);
    EXPECT_EQ(params.count("Pulse.floorClamped"), 0U);

    p.reporter.reportIfDue(t0.addingSeconds(week + 3600));
    EXPECT_EQ(p.pulses().size(), 1U);
}

// The permission is asked when a pulse goes, and the pulse carries the
// answer given then: a notification server started after the program
// counts. One answer, one pulse.
TEST(PulseReporter, AsksForTheNotificationPermissionWhenThePulseGoes) {
    // The reporter asks for the permission only when a closed week is due. It sends with the first
    // answer, denied here, and ignores the later one.
    Pulse p;
    p.permission.reset();
    p.reporter.reportIfDue(t0);
    EXPECT_TRUE(p.asked.empty()) << "no closed week, nothing to ask";
    p.defaults.setStringList(UsageCounters::batteryDaysKey, {"2025-3-1"});

    p.reporter.reportIfDue(t0.addingSeconds(week));
    ASSERT_EQ(p.asked.size(), 1U);
    EXPECT_TRUE(p.pulses().empty()) << "the pulse waits for the answer";
    p.asked[0](NotifyAuth::denied);
    p.asked[0](NotifyAuth::granted);
    ASSERT_EQ(p.pulses().size(), 1U);
    EXPECT_EQ(p.pulses()[0].parameters.at("Pulse.notifyAuth"), "denied");

    // An answer that comes after the reporter has gone sends nothing.
    Pulse q;
    std::function<void(NotifyAuth)> held;
    auto reporter = std::make_unique<PulseReporter>(
        q.funnel, q.counters,
        PulseReporter::Sources{{}, {}, [&](std::function<void(NotifyAuth)> reply) { held = std::move(reply); }, {}});
    reporter->reportIfDue(t0);
    q.defaults.setStringList(UsageCounters::batteryDaysKey, {"2025-3-1"});
    reporter->reportIfDue(t0.addingSeconds(week));
    ASSERT_TRUE(held);
    reporter.reset();
    // The reporter is already destroyed, so this late answer must send nothing.
    held(NotifyAuth::granted);
    EXPECT_TRUE(q.pulses().empty());
}

// The week-start key is removed as a probe. A check at 59 minutes leaves it missing, proving
// nothing ran, and one at 60 minutes writes it again.
TEST(PulseReporter, ChecksAtMostOnceAnHour) {
    Pulse p;
    p.reporter.reportIfDue(t0);
    EXPECT_TRUE(p.defaults.contains(UsageCounters::weekStartedAtKey));
    p.defaults.remove(UsageCounters::weekStartedAtKey);
    p.reporter.reportIfDue(t0.addingSeconds(59 * 60));
    EXPECT_FALSE(p.defaults.contains(UsageCounters::weekStartedAtKey)); // the counters were not touched
    p.reporter.reportIfDue(t0.addingSeconds(3600));
    EXPECT_TRUE(p.defaults.contains(UsageCounters::weekStartedAtKey));
}

// A week with no battery day sends no pulse, calls no source, and still clears the counts.
TEST(PulseReporter, AWeekWithoutABatteryDayIsDroppedAndItsCountsCleared) {
    Pulse p;
    p.reporter.reportIfDue(t0);
    p.counters.noteQuit();
    p.reporter.reportIfDue(t0.addingSeconds(week));
    EXPECT_TRUE(p.pulses().empty());
    EXPECT_EQ(p.sourceCalls, 0);
    EXPECT_FALSE(p.defaults.contains(UsageCounters::quitsKey));
}

TEST(PulseReporter, WeeksSinceInstallation) {
    for (auto [weeksAgo, bucket] : {std::pair{15.0, "5"}, {0.5, "0"}, {1.0, "1"}}) {
        Pulse p;
        // The install is placed so that at the send time, t0 plus a week, it lies weeksAgo weeks
        // back. So 15 weeks gives "5", half a week "0", and one week "1".
        p.defaults.setInstant(FunnelTracker::firstLaunchAtKey, t0.addingSeconds(week - weeksAgo * week));
        p.reporter.reportIfDue(t0);
        p.counters.noteBatteryDay(t0);
        p.reporter.reportIfDue(t0.addingSeconds(week));
        ASSERT_EQ(p.pulses().size(), 1U);
        EXPECT_EQ(p.pulses()[0].parameters.at("Pulse.week"), bucket) << weeksAgo;
    }
}

// The newer session starts at 75 after sleep, while the older one ended at 80, so sleep lost 5.
// Awake drain is 20 + 15 = 35, and the share is 5 / (35 + 5).
TEST(PulseReporter, SleepShareOfTheWeeksDrain) {
    const Instant from = t0;
    const Instant to = t0.addingSeconds(week);
    // Newest first: awake drains 20 and 15 points, the night between loses 5.
    const std::vector<SessionSummary> drained{
        session(t0.addingSeconds(86'400 + 8 * 3600), 3, 75, 60, SessionBoundary::Reason::sleep, 8 * 3600),
        session(t0.addingSeconds(86'400 - 4 * 3600), 2, 100, 80),
    };
    const auto share = PulseReporter::sleepShare(drained, from, to);
    ASSERT_TRUE(share);
    EXPECT_DOUBLE_EQ(*share, 5.0 / 40.0);

    const std::vector<SessionSummary> flat{
        session(t0.addingSeconds(86'400 + 8 * 3600), 3, 80, 80, SessionBoundary::Reason::sleep, 8 * 3600),
        session(t0.addingSeconds(86'400 - 4 * 3600), 2, 80, 80),
    };
    // With no drain at all there is no share, and a range after both sessions finds none either.
    EXPECT_FALSE(PulseReporter::sleepShare(flat, from, to));
    EXPECT_FALSE(PulseReporter::sleepShare(drained, to.addingSeconds(1), to.addingSeconds(week)));
}

// With no stored points there is no configuration to judge, so no evidence is given and the window
// reader is never called.
TEST(PulseReporter, FloorEvidenceNeedsAConfiguration) {
    MemoryPreferences defaults;
    FloorRegressionStore store(defaults);
    int reads = 0;
    const auto evidence = PulseReporter::floorEvidence(
        store, [&](Instant) { ++reads; return std::vector<EnergyWindow>{}; }, t0);
    EXPECT_FALSE(evidence);
    EXPECT_EQ(reads, 0);
}

TEST(PulseReporter, FloorEvidenceWithoutAFitUsesTheBuiltInFloor) {
    MemoryPreferences defaults;
    FloorRegressionStore store(defaults);
    // Five points on "internal" give no fitted band in use, so the built-in floor decides: both
    // 7.6 W windows sit at it, and the clamped share is 1.0.
    for (int i = 0; i < 5; ++i) store.recordPoint(1.0 + i, 8.0 + i, 1.0, "internal", std::chrono::seconds(i));
    EnergyWindow w;
    w.isCompleted = true;
    w.isMeasurementValid = true;
    w.durationSeconds = 90;
    w.avgWatts = 7.6;
    w.totalEnergyWh = 0.19;
    std::optional<Instant> askedSince;
    const auto evidence = PulseReporter::floorEvidence(
        store, [&](Instant since) { askedSince = since; return std::vector<EnergyWindow>{w, w}; }, t0);
    ASSERT_TRUE(evidence);
    EXPECT_EQ(*evidence, FloorPulse(1.0, FloorPulse::Source::constants, FloorPulse::Evidence::unknown));
    // Windows are read from one week before the given instant.
    EXPECT_EQ(askedSince, t0.addingSeconds(-week));
}

// The floor the loop uses is the stored band's, when that is trustworthy:
// which windows sat at it, and where it came from.
TEST(PulseReporter, FloorEvidenceUsesTheTrustworthyBandOfTheLargestConfiguration) {
    struct Case {
        const char* name;
        std::function<void(FloorRegressionStore&)> record;
        std::vector<double> windowWatts;
        std::optional<FloorPulse> expected;
    };
    using Source = FloorPulse::Source;
    // 7.3 W sits at a 7.0 W floor (4 % above it), 7.4 W does not (5.4 %); both
    // sit at the built-in 7.5 W.
    const std::vector<double> nearSeven{7.3, 7.4};
    // The examples fit a window sitting at the floor when it is within 5 % of its own watts. 10 W
    // sits at 9.5 (5 %) but not at 9.4 (6 %). In the wide-band case the 60 "external" points
    // outweigh the 40 "internal" ones.
    const std::vector<Case> cases{
        {"a trustworthy band of 6.0-7.0 W: 7.0 W from the regression",
         [](auto& store) { recordBand(store, "internal", 6.0, 7.0); }, nearSeven,
         FloorPulse(0.5, Source::regression, FloorPulse::Evidence::unknown)},
        {"a band too wide to trust: the built-in 7.5 W",
         [](auto& store) { recordBand(store, "internal", 4.0, 8.0); }, nearSeven,
         FloorPulse(1.0, Source::constants, FloorPulse::Evidence::unknown)},
        {"a floor in use of 9.5 W: a 10 W window sits at it",
         [](auto& store) { recordBand(store, "internal", 9.5, 10.5); }, {10.0},
         FloorPulse(1.0, Source::regression, FloorPulse::Evidence::unknown)},
        {"a floor in use of 9.4 W: a 10 W window does not",
         [](auto& store) { recordBand(store, "internal", 9.4, 10.4); }, {10.0},
         FloorPulse(0.0, Source::regression, FloorPulse::Evidence::unknown)},
        {"the configuration with more points decides",
         [](auto& store) {
             recordBand(store, "internal", 6.0, 7.0, 4);
             recordBand(store, "external", 4.0, 8.0, 6);
         },
         nearSeven, FloorPulse(1.0, Source::constants, FloorPulse::Evidence::unknown)},
        {"no usable window this week, although regressions are stored",
         [](auto& store) { recordBand(store, "internal", 6.0, 7.0); }, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences defaults;
        FloorRegressionStore store(defaults);
        c.record(store);
        std::vector<EnergyWindow> windows;
        for (double w : c.windowWatts) windows.push_back(usableWindow(w));
        // Windows that do not count: open, invalid, too short, without energy.
        EnergyWindow open = usableWindow(7.0), invalid = open, brief = open, empty = open;
        open.isCompleted = false;
        invalid.isMeasurementValid = false;
        brief.durationSeconds = 20;
        empty.totalEnergyWh = 0;
        // The four windows that do not count are added to every case. The last case shows that
        // alone they give no evidence.
        for (const auto& w : {open, invalid, brief, empty}) windows.push_back(w);

        const auto evidence =
            PulseReporter::floorEvidence(store, [&](Instant) { return windows; }, t0);
        ASSERT_EQ(evidence.has_value(), c.expected.has_value());
        if (!evidence) continue;
        // Only the clamped share and the source are compared; the evidence field is not checked.
        EXPECT_EQ(evidence->clamped, c.expected->clamped);
        EXPECT_EQ(evidence->source, c.expected->source);
    }
}

} // namespace
} // namespace vantorel
