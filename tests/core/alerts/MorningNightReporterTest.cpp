/*
 * Tests for MorningNightReport, which turns a slept gap and optional wake summary into a verdict
 * and notification content, and for MorningNightReporter, which checks after a wake whether to
 * post that report. The reporter reads sleep-log work on readQueue and finishes on main, so
 * ReporterFixture::check drains both executors in that order. Before the log is read, the reporter
 * stops early when notifications are off, when a notification is too recent, when less than 5 h
 * has passed since the last session, or when this night was already reported. logReads counts how
 * often the reporter gets past those early stops.
 */
#include <gtest/gtest.h>

#include "FakeNotificationCenter.h"
#include "core/alerts/MorningNightReporter.h"
#include "core/alerts/NotificationFunnel.h"
#include "core/sensors/BatteryProviderProtocol.h"
#include "core/settings/AppSettings.h"
#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"

using namespace vantorel;

namespace {

constexpr double hour = 3'600;
const Instant marchFirst = Instant::fromMillis(1'740'787'200'000); // 2025-03-01T00:00:00Z
const LocaleContext en{"en_US", "UTC"};

NightSummary::Cause cause(std::optional<std::string> requester, double seconds, int count = 1) {
    NightSummary::Cause c;
    c.requester = std::move(requester);
    c.seconds = seconds;
    c.count = count;
    return c;
}

// Builds a slept gap that starts at marchFirst and lasts the given number of hours, with the two
// charge readings.
SessionGap night(double startCharge, double endCharge, double hours = 8) {
    return SessionGap{SessionGap::Kind::slept, marchFirst, marchFirst.addingSeconds(hours * hour), startCharge, endCharge, 0};
}

} // namespace

TEST(MorningNightReport, BodiesFollowTheChargeStory) {
    struct Case {
        const char* name;
        double start, end, hours;
        std::optional<std::int64_t> lost;
        std::string body;
    };
    // The lost points are the rounded drop in charge. A drop of 1.6 becomes 2, and 0.4 rounds to
    // 0, which reads as flat. A gain gives no figure, and 20 points over 8 h is 2.5 per hour,
    // which is also dropped. A drop of 2.5 rounds up to 3.
    const Case cases[] = {
        {"drained", 80, 78.4, 8, 2, "It slept 8 hr — 2% gone."},
        {"flat", 80, 80, 8, 0, "It slept 8 hr — the charge didn't move."},
        {"a loss that rounds to 0 reads as flat", 80, 79.6, 8, 0, "It slept 8 hr — the charge didn't move."},
        {"gained", 80, 81, 8, std::nullopt, "It slept 8 hr."},
        {"faster than 2 points an hour", 80, 60, 8, std::nullopt, "It slept 8 hr."},
        {"2.5 points rounds to 3", 80, 77.5, 8, 3, "It slept 8 hr — 3% gone."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = MorningNightReport::make(night(c.start, c.end, c.hours), std::nullopt, 8 * hour);
        EXPECT_EQ(report.lostPoints(), c.lost);
        EXPECT_EQ(report.verdict, MorningNightReport::Verdict{MorningNightReport::Night{}});
        const auto content = MorningNightReport::content(report, en);
        EXPECT_EQ(content.body, c.body);
        EXPECT_EQ(content.title, "Your laptop slept undisturbed");
        EXPECT_EQ(content.categoryIdentifier, "vantorel.night");
        EXPECT_EQ(content.userInfo, (std::map<std::string, std::string>{{"nightGapID", "2025-03-01T00:00:00Z"}}));
    }
}

TEST(MorningNightReport, VerdictNamesTheLongestRequesterAndTheTitleCountsWakes) {
    NightSummary summary;
    summary.wakeCount = 3;
    // The 900 s cause has no requester and is skipped. The empty string and the sync requester
    // both have 300 s; the empty one comes first and wins.
    summary.causes = {cause(std::nullopt, 900), cause("com.example.backup", 120), cause("", 300),
                      cause("com.example.sync", 300)};
    const auto report = MorningNightReport::make(night(80, 78.4), summary, 8 * hour);
    EXPECT_EQ(report.verdict, MorningNightReport::Verdict{(MorningNightReport::Requester{"", 300})})
        << "an empty requester counts; the first of equals wins; a cause without one never does";
    EXPECT_EQ(MorningNightReport::content(report, en).title, "Your laptop woke 3 times overnight");

    summary.wakeCount = 1;
    summary.causes = {cause(std::nullopt, 900, 1)};
    // The only cause lacks a requester, so the verdict falls back to Night and the body has no
    // lead sentence.
    const auto quiet = MorningNightReport::make(night(80, 80), summary, 8 * hour);
    EXPECT_EQ(quiet.verdict, MorningNightReport::Verdict{MorningNightReport::Night{}});
    const auto content = MorningNightReport::content(quiet, en);
    EXPECT_EQ(content.title, "Your laptop woke once overnight");
    EXPECT_EQ(content.body, "It slept 8 hr — the charge didn't move.") << "no lead sentence without a requester";

    summary.causes = {cause("com.example.backup", 120), cause("com.example.sync", 300)};
    const auto named = MorningNightReport::content(MorningNightReport::make(night(80, 78.4), summary, 8 * hour), en);
    EXPECT_NE(named.body.find("kept it awake longest"), std::string::npos) << named.body;
    EXPECT_TRUE(named.body.ends_with(" It slept 8 hr — 2% gone.")) << named.body;
}

namespace {

// Reports the current charge at whatever time is asked. Clearing charge makes every fetch fail.
struct Battery final : BatteryProviderProtocol {
    std::optional<double> charge = 78.4;
    std::optional<BatterySnapshot> fetch(Instant date, Uuid) override {
        if (!charge) return std::nullopt;
        BatterySnapshot s;
        s.timestamp = date;
        s.chargePercent = *charge;
        return s;
    }
    bool hasBattery() const override { return true; }
};

struct NightCountingFunnel final : NotificationFunnel {
    int nights = 0;
    // Counts only night notifications. The bool comparison adds 0 or 1.
    void noteNotificationShown(NotificationPolicy::Kind k) override { nights += k == NotificationPolicy::Kind::night; }
    void noteNotificationTapped(NotificationPolicy::Kind) override {}
};

struct ReporterFixture {
    ScopedLocale pin{en};
    ManualClock clock{marchFirst};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
    AppSettings settings{prefs};
    NotificationRouter router;
    SharedNotificationPolicy policy;
    Battery battery;
    FakeNotificationCenter center;
    NightCountingFunnel funnel;
    ManualExecutor main, readQueue;
    int logReads = 0;
    std::vector<SleepEpisode> log;
    std::shared_ptr<MorningNightReporter> reporter;
    // The last session ends at marchFirst with 80 %.
    const Instant sessionEnd = marchFirst;

    // The stored session ends at marchFirst at 80 %. The sleep episode starts 60 s later and lasts
    // 8 h minus 120 s, so the night body reads 7 hr, 58 min. The battery's 78.4 then gives 2%
    // gone.
    ReporterFixture() {
        SessionSummary s;
        s.id = marchFirst.addingSeconds(-2 * hour).identifier();
        s.startedAt = marchFirst.addingSeconds(-2 * hour);
        s.endedAt = sessionEnd;
        s.startChargePercent = 95;
        s.endChargePercent = 80;
        EXPECT_TRUE(db->save(s));
        SleepEpisode e = SleepEpisode::make(marchFirst.addingSeconds(60), SleepEpisode::Kind::sleep, 8 * hour - 120, 80, true,
                                            SleepEpisode::WakeReason::other, std::nullopt);
        log = {e};
        reporter = std::make_shared<MorningNightReporter>(
            *db, settings, router, policy, battery, MorningNightReporter::deliverTo(center),
            [this] {
                ++logReads;
                return log;
            },
            clock, main, readQueue, &funnel);
    }
    // Read-queue work runs before main-thread work, so a check's result is posted by the second
    // drain.
    void check(double hoursAfterSession) {
        reporter->check(sessionEnd.addingSeconds(hoursAfterSession * hour));
        readQueue.drain();
        main.drain();
    }
};

} // namespace

TEST(MorningNightReporter, ReportsTheNightOnceAndRecordsThePolicy) {
    ReporterFixture f;
    f.check(8);
    ASSERT_EQ(f.center.requests.size(), 1u);
    EXPECT_EQ(f.center.requests[0].content.body, "It slept 7 hr, 58 min — 2% gone.");
    EXPECT_EQ(f.center.requests[0].content.title, "Your laptop slept undisturbed");
    EXPECT_EQ(f.center.requests[0].content.userInfo.at("nightGapID"), "2025-03-01T00:00:00Z");
    EXPECT_EQ(f.funnel.nights, 1);
    // The policy records the check's time as the last notification, which spaces out later
    // notifications.
    EXPECT_EQ(f.policy.policy().lastNotificationAt, marchFirst.addingSeconds(8 * hour));
    EXPECT_EQ(f.db->sleepEpisodes().size(), 1u) << "the log's episodes are stored";

    // A second wake after the same night posts nothing, even once the spacing has passed.
    f.check(8.5);
    EXPECT_EQ(f.center.requests.size(), 1u);
    // The second check knows the night is already reported before it reads the log, so the log is
    // read only once.
    EXPECT_EQ(f.logReads, 1) << "the last report's night is known before the log is read";
}

TEST(MorningNightReporter, StopsEarlyWithoutReadingTheLog) {
    struct Case {
        const char* name;
        bool enabled;
        double lastNotificationSecondsAgo; // < 0: none
        double hoursAfterSession;
        int reads;
    };
    // The spacing gate opens at exactly 1200 s since the last notification. The session gate opens
    // at exactly 5 h since the session ended.
    const Case cases[] = {
        {"notifications off", false, -1, 8, 0},
        {"a notification 1,199 s ago", true, 1199, 8, 0},
        {"a notification 1,200 s ago", true, 1200, 8, 1},
        {"4 h 59 min since the last session", true, -1, 4 + 59.0 / 60, 0},
        {"5 h since the last session", true, -1, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReporterFixture f;
        f.settings.notificationsEnabled.set(c.enabled);
        const auto now = f.sessionEnd.addingSeconds(c.hoursAfterSession * hour);
        if (c.lastNotificationSecondsAgo >= 0)
            f.policy.recordNotification(NotificationPolicy::Kind::drain,
                                        now.addingSeconds(-c.lastNotificationSecondsAgo));
        f.check(c.hoursAfterSession);
        EXPECT_EQ(f.logReads, c.reads);
    }
}

// A denied authorisation still sets lastReport and the policy's last notification time. Because of
// this, a later grant does not resend the same night.
TEST(MorningNightReporter, RefusedDeliveryStillCountsAsReported) {
    ReporterFixture f;
    f.center.status = NotificationCenter::Authorization::denied;
    f.check(8);
    EXPECT_TRUE(f.center.requests.empty());
    ASSERT_TRUE(f.reporter->lastReport());
    EXPECT_TRUE(f.policy.policy().lastNotificationAt);

    f.center.status = NotificationCenter::Authorization::notDetermined;
    f.center.grantOnRequest = true;
    f.check(9);
    EXPECT_TRUE(f.center.requests.empty()) << "the same night is not told again";
}

TEST(MorningNightReporter, WithoutAChargeOnlyClosedGapsCount) {
    ReporterFixture f;
    f.battery.charge = std::nullopt;
    f.check(8);
    // Without a charge reading there is no report and no lastReport.
    EXPECT_TRUE(f.center.requests.empty());
    EXPECT_FALSE(f.reporter->lastReport());
}

// Routing only happens for the night that lastReport holds. Any other identifier, or any call
// before a report exists, leaves the router empty.
TEST(MorningNightReporter, OpensOnlyTheLastReportedNight) {
    ReporterFixture f;
    f.reporter->openReportedNight("2025-03-01T00:00:00Z");
    EXPECT_FALSE(f.router.route()) << "nothing reported yet";
    f.check(8);
    f.reporter->openReportedNight("2025-02-28T00:00:00Z");
    EXPECT_FALSE(f.router.route()) << "an older night";
    f.reporter->openReportedNight("2025-03-01T00:00:00Z");
    ASSERT_TRUE(f.router.route());
    EXPECT_EQ(f.router.route()->nightGap, f.reporter->lastReport()->gap);
}

namespace {

// Only wakes reach the reporter. onWillSleep ignores its callback.
struct Wakes final : SleepWakeNotifier {
    Signal<> wake;
    Subscription onWillSleep(std::function<void()>) override { return {}; }
    Subscription onDidWake(std::function<void()> cb) override {
        return wake.subscribe([cb = std::move(cb)] { cb(); });
    }
};

} // namespace

TEST(MorningNightReporter, WakesAreCheckedOneAfterAnother) {
    ReporterFixture f;
    Wakes wakes;
    // A second start must not add another wake subscription.
    f.reporter->start(wakes);
    f.reporter->start(wakes);
    EXPECT_EQ(wakes.wake.subscriberCount(), 1u);
    f.clock.advance(durationFromSeconds(8 * hour));
    wakes.wake.emit();
    wakes.wake.emit();
    f.main.drain();       // both wakes reach the main thread; the second waits
    // Only the first wake's read is queued; the second waits on main until the first check ends.
    EXPECT_EQ(f.readQueue.pending(), 1u);
    f.readQueue.drain();
    f.main.drain();       // the first check ends and the waiting wake starts its own
    f.readQueue.drain();
    f.main.drain();
    EXPECT_EQ(f.center.requests.size(), 1u);
    EXPECT_EQ(f.logReads, 1) << "the second wake found the night already told";
}
