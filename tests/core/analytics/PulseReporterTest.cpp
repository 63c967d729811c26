#include <gtest/gtest.h>

#include "RecordingService.h"
#include "core/analytics/PulseReporter.h"

namespace vantorel {
namespace {

using testing::RecordingService;

constexpr double week = 604'800;
const Instant t0 = Instant::fromSeconds(1'741'330'800);

struct Pulse {
    MemoryPreferences defaults;
    ManualClock clock{t0};
    RecordingService service;
    UsageCounters counters{defaults};
    FunnelTracker funnel{service, counters, defaults, clock};
    std::vector<SessionSummary> sessions;
    int sourceCalls = 0;
    PulseReporter reporter{funnel, counters,
                           PulseReporter::Sources{
                               [this] { ++sourceCalls; return sessions; },
                               [this] { ++sourceCalls; return 42.0; },
                               [this] { ++sourceCalls; return NotifyAuth::granted; },
                               [this] { ++sourceCalls; return std::optional<FloorPulse>{}; },
                           }};

    std::vector<testing::SentEvent> pulses() const {
        std::vector<testing::SentEvent> out;
        for (auto& e : service.sent())
            if (e.name == "Pulse.week") out.push_back(e);
        return out;
    }
};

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
    EXPECT_EQ(params.count("Pulse.sleepShare"), 0U);
    EXPECT_EQ(params.count("Pulse.floorClamped"), 0U);

    p.reporter.reportIfDue(t0.addingSeconds(week + 3600));
    EXPECT_EQ(p.pulses().size(), 1U);
}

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
        p.defaults.setInstant(FunnelTracker::firstLaunchAtKey, t0.addingSeconds(week - weeksAgo * week));
        p.reporter.reportIfDue(t0);
        p.counters.noteBatteryDay(t0);
        p.reporter.reportIfDue(t0.addingSeconds(week));
        ASSERT_EQ(p.pulses().size(), 1U);
        EXPECT_EQ(p.pulses()[0].parameters.at("Pulse.week"), bucket) << weeksAgo;
    }
}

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
    EXPECT_FALSE(PulseReporter::sleepShare(flat, from, to));
    EXPECT_FALSE(PulseReporter::sleepShare(drained, to.addingSeconds(1), to.addingSeconds(week)));
}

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
    EXPECT_EQ(askedSince, t0.addingSeconds(-week));
}

} // namespace
} // namespace vantorel
