/*
 * Reacts to wakes by deciding whether to send the report of a night just ended. Wakes are moved
 * onto the main executor and serialised through checking_ and wakeWaiting_. check filters cheaply
 * on the main thread, then reads fresh and stored sleep episodes on the read queue and returns to
 * main to finish. finishCheck adds the gap still open since the newest session and lets
 * NightTrigger pick a night. It posts that night once and keeps it in lastReport_, so the same
 * night is not sent twice and only the last one can be opened.
 */
#include "core/alerts/MorningNightReporter.h"

#include "core/alerts/NotificationFunnel.h"
#include "core/analysis/NightSummary.h"
#include "core/analysis/NightTrigger.h"
#include "core/analysis/SessionFeed.h"
#include "core/sensors/BatteryProviderProtocol.h"
#include "core/settings/AppSettings.h"
#include "core/store/AppDatabase.h"
#include "core/support/Log.h"
#include "core/support/Uuid.h"

namespace vantorel {

MorningNightReporter::MorningNightReporter(AppDatabase& appDatabase, AppSettings& settings, NotificationRouter& router,
                                           SharedNotificationPolicy& policy, BatteryProviderProtocol& battery,
                                           Post post, ReadEpisodes readEpisodes, const Clock& clock,
                                           Executor& mainExecutor, Executor& readQueue, NotificationFunnel* funnel)
    : appDatabase_(appDatabase), settings_(settings), router_(router), policy_(policy), battery_(battery),
      post_(std::move(post)), readEpisodes_(std::move(readEpisodes)), clock_(clock), main_(mainExecutor),
      readQueue_(readQueue), funnel_(funnel) {}

MorningNightReporter::Post MorningNightReporter::deliverTo(NotificationCenter& center) {
    // center is captured by reference and must outlive every post; the content is moved into the
    // permission callback because the answer may come after this call returns, and each granted
    // post gets a fresh random identifier.
    return [&center](NotificationCenter::Content content) {
        center.requestPermissionIfNeeded([&center, content = std::move(content)](bool granted) {
            if (granted) center.add({Uuid::random().text(), content});
        });
    };
}

void MorningNightReporter::start(SleepWakeNotifier& notifier) {
    // A second call keeps the first subscription and ignores the new notifier.
    if (wakeSubscription_) return;
    std::weak_ptr<MorningNightReporter> weak = weak_from_this();
    // The wake is posted to the main executor, where the state lives; the weak pointer lets a
    // reporter destroyed in the meantime drop it.
    wakeSubscription_ = notifier.onDidWake([weak, &main = main_] {
        main.post([weak] {
            if (auto self = weak.lock()) self->wake();
        });
    });
}

void MorningNightReporter::wake() {
    // Wakes are taken one after another: one that comes during a check waits
    // for it to end.
    if (checking_) {
        // Several wakes during one check collapse into a single follow-up check.
        wakeWaiting_ = true;
        return;
    }
    checking_ = true;
    std::weak_ptr<MorningNightReporter> weak = weak_from_this();
    check(clock_.now(), [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->checking_ = false;
        if (self->wakeWaiting_) {
            self->wakeWaiting_ = false;
            self->wake();
        }
    });
}

void MorningNightReporter::check(Instant now, std::function<void()> done) {
    // done is captured by reference: finish is only called while check is still running, before
    // done is moved into the read job.
    auto finish = [&done] {
        if (done) done();
    };
    // Each early return still calls done, so wake clears checking_ and runs any waiting wake.
    if (!settings_.notificationsEnabled.get()) return finish();
    if (!policy_.canNotify(NotificationPolicy::Kind::night, now)) return finish();

    auto visible = SessionFeed::visible(appDatabase_.allSessionSummaries(), now);
    if (visible.empty()) return finish();
    // The newest session comes first; if the last report's gap began where it ended, that night
    // was already told and nothing is read.
    const auto& newest = visible.front();
    if (lastReport_ && SessionGap::id(lastReport_->gap.startedAt) == SessionGap::id(newest.endedAt)) return finish();

    // The gap still open since the newest session counts alongside the closed gaps between
    // sessions; the loop stops at the first one that could be a night.
    bool couldBeAnyNight = NightTrigger::couldBeNight(newest.endedAt, now, now);
    for (const auto& gap : SessionGap::between(visible)) {
        if (couldBeAnyNight) break;
        couldBeAnyNight = NightTrigger::couldBeNight(gap.startedAt, gap.endedAt, now);
    }
    if (!couldBeAnyNight) return finish();

    std::weak_ptr<MorningNightReporter> weak = weak_from_this();
    // The database and the episode reader are used only on the read queue; results go back to main
    // by value and are not shared.
    readQueue_.post([weak, &db = appDatabase_, read = readEpisodes_, &main = main_, now, visible = std::move(visible),
                     done = std::move(done)]() mutable {
        auto fresh = read ? read() : std::vector<SleepEpisode>{};
        // A failed save still leaves the stored episodes to read.
        if (!fresh.empty() && !db.save(fresh)) logger("MorningNightReporter")->warn("sleep episodes were not stored");
        auto episodes = db.sleepEpisodes();
        main.post([weak, now, visible = std::move(visible), episodes = std::move(episodes),
                   done = std::move(done)]() mutable {
            // done runs even when the reporter is gone, so whoever waits on it is not left
            // waiting.
            if (auto self = weak.lock()) self->finishCheck(now, visible, std::move(episodes));
            if (done) done();
        });
    });
}

void MorningNightReporter::finishCheck(Instant now, const std::vector<SessionSummary>& visible,
                                       std::vector<SleepEpisode> episodes) {
    // Without a battery reading, only closed gaps between sessions are candidates.
    const auto snapshot = battery_.fetch(now, Uuid::random());
    auto candidates = SessionGap::between(visible);
    if (snapshot) {
        const auto& newest = visible.front();
        const double slept = NightSummary::measuredSleep(episodes, newest.endedAt, now);
        // The open gap is placed at the front of the candidates.
        if (auto open = SessionGap::since(newest, now, snapshot->chargePercent, slept))
            candidates.insert(candidates.begin(), *open);
    }
    const auto reason = NightTrigger::pick(candidates, episodes, now);
    if (!reason) return;
    // Same gap as the last report: already told, nothing is recorded or posted.
    if (lastReport_ && lastReport_->gap.id() == reason->gap.id()) return;

    auto report = MorningNightReport::make(*reason);
    // Stored before delivery, so a later tap can open it however posting turns out.
    lastReport_ = report;
    // Recorded also when delivery is then refused.
    policy_.recordNotification(NotificationPolicy::Kind::night, now);
    deliver(report);
}

void MorningNightReporter::deliver(const MorningNightReport::Report& report) {
    if (post_) post_(MorningNightReport::content(report));
    if (funnel_) funnel_->noteNotificationShown(NotificationPolicy::Kind::night);
}

void MorningNightReporter::openReportedNight(const std::string& id) {
    // Only the last report can be opened; any older identifier is ignored.
    if (lastReport_ && SessionGap::id(lastReport_->gap.startedAt) == id) router_.openNight(lastReport_->gap);
}

} // namespace vantorel
