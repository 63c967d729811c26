#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/alerts/HiddenAppsStore.h"
#include "core/alerts/NotificationCenter.h"
#include "core/alerts/SharedNotificationPolicy.h"
#include "core/domain/BatterySnapshot.h"
#include "core/domain/DeficitGate.h"
#include "core/domain/GroupHistoricalImpact.h"
#include "core/domain/PowerSource.h"
#include "core/pipeline/EnergyAggregationServiceProtocol.h"
#include "core/sensors/LiveBattery.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "core/support/AsyncStream.h"
#include "core/support/StreamPump.h"
#include "core/store/StoreStream.h"

namespace vantorel {

class AppDatabase;
class AppSettings;
class LiveBatteryService;
class NotificationFunnel;

// Watches, on battery, which application group would give back the most
// battery time if quit, and says so in a notification; on mains, watches for
// an adapter that cannot keep up. State lives on the main executor; the
// evaluation's reads and aggregation run on the alert queue.
class AlertService : public std::enable_shared_from_this<AlertService> {
public:
    enum class Kind { hungryApp, adapterShort };
    struct Alert {
        Kind kind = Kind::hungryApp;
        std::string key; // the group's key, or "adapter"
        bool operator==(const Alert&) const = default;
    };

    static constexpr double evaluationSpacingSeconds = 180;
    static constexpr double lookBackSeconds = 1800;
    static constexpr double maxGapSeconds = 300;
    static constexpr int minWindows = 2;
    static constexpr double leastBiggestWinMinutes = 3;
    static constexpr double leastNotifiedMinutes = 15;
    static constexpr double leastNotifiedShareOfLife = 0.1;
    static constexpr const char* adapterKey = "adapter";

    // What the service asks of the desktop about applications.
    struct Applications {
        // Whether the group still runs (bundle identifiers, then pids).
        std::function<bool(const GroupHistoricalImpact&)> isRunning;
        // Whether one of the identifiers is a regular, visible application;
        // those are not notified about.
        std::function<bool(const std::vector<std::string>& bundleIDs)> isForeground;
        // This program's own identifier, when known; never a candidate.
        std::optional<std::string> ownAppID;
    };

    // `mainExecutor` runs the service's state changes; `alertQueue` the
    // evaluation job. The funnel may be null.
    AlertService(AppDatabase& appDatabase, const EnergyAggregationServiceProtocol& aggregation,
                 LiveBatteryService& liveBatteryService, AppSettings& settings, SharedNotificationPolicy& policy,
                 NotificationCenter& center, Preferences& defaults, Applications applications, const Clock& clock,
                 Executor& mainExecutor, Executor& alertQueue, NotificationFunnel* funnel = nullptr);
    ~AlertService();
    AlertService(const AlertService&) = delete;
    AlertService& operator=(const AlertService&) = delete;

    // Listens to the count of completed windows and to the live battery.
    // Once; the service must be owned by a shared_ptr.
    void start();
    void acknowledge() { acknowledged_ = alert_.get(); }

    std::optional<Alert> alert() const { return alert_.get(); }
    std::optional<std::int64_t> biggestWinMinutes() const { return biggestWinMinutes_.get(); }
    std::optional<Alert> acknowledged() const { return acknowledged_; }
    [[nodiscard]] Subscription observeAlert(std::function<void(const std::optional<Alert>&)> cb) {
        return alert_.subscribe(std::move(cb));
    }
    [[nodiscard]] Subscription observeBiggestWinMinutes(std::function<void(const std::optional<std::int64_t>&)> cb) {
        return biggestWinMinutes_.subscribe(std::move(cb));
    }

    // Main thread. A new count of completed windows.
    void evaluate();
    // The group among these that the service would notify about: never this
    // program itself, a hidden group, hardware or the system.
    std::optional<GroupHistoricalImpact>
    notificationCandidate(const std::vector<GroupHistoricalImpact>& impacts) const {
        return judge(impacts, applications_, hiddenApps_).winner;
    }
    // Main thread. One live sample.
    void evaluateCharge(const LiveBattery& live);

    // The line logged when a shortfall is about to be announced; -1 for an
    // unknown rating.
    static std::string adapterShortLogLine(double packWatts, double deliveredWatts,
                                           std::optional<std::int64_t> ratedWatts, double chargePercent);

private:
    struct Result {
        std::optional<std::int64_t> biggestWinMinutes;
        std::optional<GroupHistoricalImpact> winner;
    };
    static Result judge(const std::vector<GroupHistoricalImpact>& impacts, const Applications& applications,
                        const HiddenAppsStore& hidden);
    void setAlert(std::optional<Alert> alert);
    void apply(Result result);
    void maybeNotify(const GroupHistoricalImpact& winner);
    void postNotification(const GroupHistoricalImpact& group);
    void evaluateAdapterShort(const BatterySnapshot& snapshot, PowerSource source, bool isMeterFresh);
    void clearHungryApp();
    void stopListeners();

    AppDatabase& appDatabase_;
    const EnergyAggregationServiceProtocol& aggregation_;
    LiveBatteryService& liveBatteryService_;
    AppSettings& settings_;
    SharedNotificationPolicy& policy_;
    NotificationCenter& center_;
    HiddenAppsStore hiddenApps_;
    Applications applications_;
    const Clock& clock_;
    Executor& main_;
    Executor& alertQueue_;
    NotificationFunnel* funnel_;

    Observable<std::optional<Alert>> alert_;
    Observable<std::optional<std::int64_t>> biggestWinMinutes_;
    std::optional<Alert> acknowledged_;
    DeficitGate deficitGate_;
    std::optional<double> deficitStartCharge_;
    std::optional<Instant> lastEvaluatedAt_;

    bool started_ = false;
    StreamPump<StoreStream<std::int64_t>> windowsPump_;
    StreamPump<AsyncStream<LiveBattery>> livePump_;
};

} // namespace vantorel
