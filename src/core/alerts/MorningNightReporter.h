#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/MorningNightReport.h"
#include "core/alerts/NotificationCenter.h"
#include "core/alerts/NotificationRouter.h"
#include "core/alerts/SharedNotificationPolicy.h"
#include "core/domain/SleepEpisode.h"
#include "core/platform/SleepWakeNotifier.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"

namespace vantorel {

class AppDatabase;
class AppSettings;
class BatteryProviderProtocol;
class NotificationFunnel;

// After each wake, tells about the night that just ended, if one was measured
// and has not been told yet. State lives on the main executor; the power log
// and the sleep episodes are read on the read queue.
class MorningNightReporter : public std::enable_shared_from_this<MorningNightReporter> {
public:
    using Post = std::function<void(NotificationCenter::Content)>;
    using ReadEpisodes = std::function<std::vector<SleepEpisode>()>;

    // `readEpisodes` reads the power-management log (the journal, or the
    // program's own sleep record); the funnel may be null.
    MorningNightReporter(AppDatabase& appDatabase, AppSettings& settings, NotificationRouter& router,
                         SharedNotificationPolicy& policy, BatteryProviderProtocol& battery, Post post,
                         ReadEpisodes readEpisodes, const Clock& clock, Executor& mainExecutor, Executor& readQueue,
                         NotificationFunnel* funnel = nullptr);
    MorningNightReporter(const MorningNightReporter&) = delete;
    MorningNightReporter& operator=(const MorningNightReporter&) = delete;

    // The default post: an immediate request when the centre allows it,
    // asking once while it has not been decided.
    static Post deliverTo(NotificationCenter& center);

    // Listens for wakes; once. The reporter must be owned by a shared_ptr.
    void start(SleepWakeNotifier& notifier);
    // Main thread. Decides and posts; `done` runs when the check is over.
    void check(Instant now, std::function<void()> done = {});
    // Main thread. The tap on a report: opens it when it is the last one.
    void openReportedNight(const std::string& id);

    const std::optional<MorningNightReport::Report>& lastReport() const { return lastReport_; }

private:
    void finishCheck(Instant now, const std::vector<SessionSummary>& visible, std::vector<SleepEpisode> episodes);
    void deliver(const MorningNightReport::Report& report);
    void wake();

    AppDatabase& appDatabase_;
    AppSettings& settings_;
    NotificationRouter& router_;
    SharedNotificationPolicy& policy_;
    BatteryProviderProtocol& battery_;
    Post post_;
    ReadEpisodes readEpisodes_;
    const Clock& clock_;
    Executor& main_;
    Executor& readQueue_;
    NotificationFunnel* funnel_;

    std::optional<MorningNightReport::Report> lastReport_;
    std::optional<Subscription> wakeSubscription_;
    bool checking_ = false;
    bool wakeWaiting_ = false;
};

} // namespace vantorel
