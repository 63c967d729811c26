/*
 * Decides the in-app alert and the notifications for two conditions: an application whose recent
 * history shows the biggest battery saving while on battery, and an adapter that leaves a charge
 * deficit while on AC. start() subscribes to the completed-windows stream and the live battery
 * stream, both delivered on the main executor. Each new window runs evaluate(), which rate-limits,
 * then reads recent windows on the alert queue, aggregates group impacts and judges them, and
 * posts apply() back to main. Each live sample runs evaluateCharge(), which clears the hungry-app
 * state on AC and then runs the adapter deficit checks. Callbacks hold weak pointers, so work
 * finishing after the service is gone does nothing.
 */
#include "core/alerts/AlertService.h"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>

#include "core/alerts/NotificationActionHandler.h"
#include "core/alerts/NotificationFunnel.h"
#include "core/analysis/WindowRibbon.h"
#include "core/domain/ChargingState.h"
#include "core/domain/MeterFreshness.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/settings/AppSettings.h"
#include "core/store/AppDatabase.h"
#include "core/support/CheckedRound.h"
#include "core/support/Log.h"
#include "core/support/ProgramThread.h"
#include "core/support/TextFold.h"
#include "core/support/Uuid.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {

// A saving that is not a finite number is no saving at all.
std::optional<double> finiteMinutes(const GroupHistoricalImpact& g) {
    // NaN or infinite minutes count as no saving.
    if (g.savedMinutes && std::isfinite(*g.savedMinutes)) return g.savedMinutes;
    return std::nullopt;
}

} // namespace

AlertService::AlertService(AppDatabase& appDatabase, const EnergyAggregationServiceProtocol& aggregation,
                           LiveBatteryService& liveBatteryService, AppSettings& settings,
                           SharedNotificationPolicy& policy, NotificationCenter& center, Preferences& defaults,
                           Applications applications, const Clock& clock, Executor& mainExecutor,
                           Executor& alertQueue, NotificationFunnel* funnel)
    : appDatabase_(appDatabase), aggregation_(aggregation), liveBatteryService_(liveBatteryService),
      settings_(settings), policy_(policy), center_(center), hiddenApps_(defaults),
      applications_(std::move(applications)), clock_(clock), main_(mainExecutor), alertQueue_(alertQueue),
      funnel_(funnel) {}

// Stops both stream pumps before the members they call into are destroyed.
AlertService::~AlertService() { stopListeners(); }

void AlertService::stopListeners() {
    windowsPump_.stop();
    livePump_.stop();
}

void AlertService::start() {
    // A second call does nothing, so streams are never subscribed twice.
    if (started_) return;
    started_ = true;
    // weak_from_this is empty unless the service is owned by a shared_ptr; in that case every
    // callback's lock() fails and the callback does nothing.
    std::weak_ptr<AlertService> weak = weak_from_this();
    // Both streams are taken on the main thread as they come; no thread waits
    // for them. A failed window stream ends, and with it the listening.
    windowsPump_ = StreamPump<StoreStream<std::int64_t>>(appDatabase_.completedWindowsStream(), main_,
                                                          [weak](std::int64_t) {
                                                              // The window value is ignored; any new completed
                                                              // window triggers a full evaluation.
                                                              if (auto self = weak.lock()) self->evaluate();
                                                          });
    livePump_ = StreamPump<AsyncStream<LiveBattery>>(liveBatteryService_.stream(), main_, [weak](LiveBattery sample) {
        if (auto self = weak.lock()) self->evaluateCharge(sample);
    });
}

void AlertService::setAlert(std::optional<Alert> alert) {
    // The acknowledgement is dropped only when the new alert differs from both the acknowledged
    // and the current one. E.g. with A acknowledged and A current, setting B clears it and setting
    // A again keeps it.
    if (alert != acknowledged_ && alert != alert_.get()) acknowledged_.reset();
    alert_.set(std::move(alert));
}

void AlertService::clearHungryApp() {
    // Only a hungry-app alert is cleared, so an adapter-short alert stays; the biggest-win figure
    // is always cleared.
    if (const auto current = alert_.get(); current && current->kind == Kind::hungryApp) setAlert(std::nullopt);
    biggestWinMinutes_.set(std::nullopt);
}

void AlertService::evaluate() {
    const auto live = liveBatteryService_.current();
    if (!live || live->powerSource != PowerSource::battery) {
        clearHungryApp();
        return;
    }
    const auto now = clock_.now();
    // Runs at most once per evaluationSpacingSeconds; the time is recorded before the work is
    // posted, so a slow background pass still blocks the next one.
    if (lastEvaluatedAt_ && now.secondsSince(*lastEvaluatedAt_) < evaluationSpacingSeconds) return;
    lastEvaluatedAt_ = now;

    // Read here on main and handed to the aggregation as the promise base.
    const auto promiseBase = live->snapshot.timeRemainingMin;
    std::weak_ptr<AlertService> weak = weak_from_this();
    // The database, aggregation, clock and main executor are captured by reference and must
    // outlive queued work. Applications and hidden apps are captured by value, so the background
    // pass works on its own copies.
    alertQueue_.post([weak, &db = appDatabase_, &aggregation = aggregation_, &clock = clock_, &main = main_,
                      applications = applications_, hidden = hiddenApps_, promiseBase] {
        const auto at = clock.now();
        const auto windows = db.completedWindows(at.addingSeconds(-lookBackSeconds)).toVector();
        const auto run = WindowRibbon::endingNow(windows, at, maxGapSeconds);
        // Groups with fewer than minWindows windows in the run are handled by the aggregation.
        const auto impacts = aggregation.historicalGroupImpact(run, std::nullopt, minWindows, promiseBase);
        auto result = judge(impacts, applications, hidden);
        // The result goes back to main, where the alert state lives.
        main.post([weak, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) self->apply(std::move(result));
        });
    });
}

AlertService::Result AlertService::judge(const std::vector<GroupHistoricalImpact>& impacts,
                                         const Applications& applications, const HiddenAppsStore& hidden) {
    Result result;
    // First pass: the biggest-win figure counts only trusted app savings of at least
    // leastBiggestWinMinutes from groups that are running, where a running check is given. It
    // keeps the largest whole value, rounded down, e.g. 37.8 becomes 37.
    for (const auto& g : impacts) {
        if (g.isHardware || g.isSystem || g.isUnattributed || !g.savingsTrusted) continue;
        const auto minutes = finiteMinutes(g);
        if (!minutes || *minutes < leastBiggestWinMinutes) continue;
        if (applications.isRunning && !applications.isRunning(g)) continue;
        const auto whole = checkedRound<std::int64_t>(*minutes, Rounding::down);
        if (whole && (!result.biggestWinMinutes || *whole > *result.biggestWinMinutes))
            result.biggestWinMinutes = whole;
    }
    double best = 0;
    // Second pass picks the winner, skipping hardware, system, this app's own bundle ID (compared
    // without case) and hidden groups. Unlike the first pass, it needs neither trusted savings nor
    // a running app.
    for (const auto& g : impacts) {
        if (g.isHardware || g.isSystem) continue;
        if (applications.ownAppID && !applications.ownAppID->empty()) {
            const auto& own = *applications.ownAppID;
            if (std::any_of(g.bundleIDs.begin(), g.bundleIDs.end(),
                            [&](const std::string& id) { return TextFold::equalIgnoringCase(id, own); }))
                continue;
        }
        if (hidden.contains(g.key)) continue;
        const double minutes = finiteMinutes(g).value_or(0);
        const double share = g.savedPctOfLife.value_or(0);
        // A group qualifies on either minutes or share of life, so a group with 0 minutes can
        // qualify on share alone. The first qualifying group is taken; a later one replaces it
        // only with strictly more minutes, so ties keep the earlier group.
        if (!(minutes >= leastNotifiedMinutes || share >= leastNotifiedShareOfLife)) continue;
        if (!result.winner || minutes > best) {
            result.winner = g;
            best = minutes;
        }
    }
    return result;
}

void AlertService::apply(Result result) {
    // Set whether or not there is a winner.
    biggestWinMinutes_.set(result.biggestWinMinutes);
    if (!result.winner) {
        setAlert(std::nullopt);
        return;
    }
    setAlert(Alert{Kind::hungryApp, result.winner->key});
    maybeNotify(*result.winner);
}

void AlertService::maybeNotify(const GroupHistoricalImpact& winner) {
    // No notification while the winner is in the foreground, when a foreground check is given.
    if (applications_.isForeground && applications_.isForeground(winner.bundleIDs)) return;
    const auto now = clock_.now();
    // The policy is only asked here. The turn is recorded only after permission is granted and the
    // setting is on, so a denial does not use it up.
    if (!policy_.canNotifyApp(winner.key, now)) return;
    std::weak_ptr<AlertService> weak = weak_from_this();
    center_.requestPermissionIfNeeded([weak, &main = main_, winner, now](bool granted) {
        if (!granted) return;
        main.post([weak, winner, now] {
            auto self = weak.lock();
            // The setting is read at posting time, after the permission prompt.
            if (!self || !self->settings_.notificationsEnabled.get()) return;
            self->policy_.recordNotification(winner.key, now);
            self->postNotification(winner);
        });
    });
}

void AlertService::postNotification(const GroupHistoricalImpact& group) {
    NotificationCenter::Content content;
    content.title = Strings::notifyDrainTitle(group.name);
    // Non-finite minutes or a failed rounding give 0, which selects the generic body, as do
    // untrusted savings.
    const auto minutes = checkedRound<std::int64_t>(finiteMinutes(group).value_or(0)).value_or(0);
    content.body = minutes > 0 && group.savingsTrusted ? Strings::notifyDrainBody(std::to_string(minutes))
                                                       : Strings::notifyDrainBodyGeneric();
    content.categoryIdentifier = NotificationActionHandler::drainCategory;
    content.userInfo =
        NotificationActionHandler::drainInfo({group.name, group.key, group.bundleIDs, group.identities});
    // A random identifier makes each notification a new one, not a replacement.
    center_.add({Uuid::random().text(), std::move(content)});
    if (funnel_) funnel_->noteNotificationShown(NotificationPolicy::Kind::drain);
}

void AlertService::evaluateCharge(const LiveBattery& live) {
    // A sample with no known power source changes nothing.
    if (!live.powerSource) return;
    // On AC the hungry-app state is cleared and the adapter check still runs.
    if (*live.powerSource == PowerSource::ac) clearHungryApp();
    const bool fresh = MeterFreshness::describesThisSource(live.snapshot.measuredSince, live.sourceChangedAt);
    evaluateAdapterShort(live.snapshot, *live.powerSource, fresh);
}

void AlertService::evaluateAdapterShort(const BatterySnapshot& snapshot, PowerSource source, bool isMeterFresh) {
    ChargingState state;
    state.netWatts = snapshot.power;
    state.chargePercent = snapshot.chargePercent;
    state.timeToFullMinutes = snapshot.timeToFullMin;
    state.adapterWatts = snapshot.adapterWatts;
    state.adapterDeliveredWatts = snapshot.adapterDeliveredWatts;
    // Forced true here; deficitGate_ below does the confirming across samples.
    state.isDeficitConfirmed = true;
    state.isMeterFresh = isMeterFresh;

    const auto deficit = state.adapterDeficitWatts();
    const bool isShort = source == PowerSource::ac && deficit.has_value();
    // The gate is fed every sample, short or not, so it sees a stretch end as well as begin.
    const bool confirmed = deficitGate_.admit(isShort, snapshot.timestamp, snapshot.measuredSince, std::nullopt);
    // Records the charge when a short stretch begins and forgets it when the stretch ends.
    if (!isShort)
        deficitStartCharge_.reset();
    else if (!deficitStartCharge_)
        deficitStartCharge_ = snapshot.chargePercent;

    // Holds only once the charge has fallen below where the stretch began, e.g. begun at 80 %, now
    // 79.5 % holds, still 80 % does not.
    const bool holds = isShort && confirmed && deficitStartCharge_ && snapshot.chargePercent < *deficitStartCharge_;
    if (!holds) {
        // Only on battery is the policy told the condition has ended; on AC without a confirmed
        // fall, the policy is left as it was.
        if (source == PowerSource::battery) policy_.shouldNotifyAdapterShort(false);
        if (const auto current = alert_.get(); current && current->kind == Kind::adapterShort) setAlert(std::nullopt);
        return;
    }

    setAlert(Alert{Kind::adapterShort, adapterKey});
    // The policy grants one notification per stretch; later samples in the same stretch stop here.
    if (!policy_.shouldNotifyAdapterShort(true)) return;
    // The stretch's turn is used up even when the setting keeps it quiet.
    if (!settings_.notifyAdapterShort.get()) return;
    logger("AlertService")
        ->info(adapterShortLogLine(-*deficit, *snapshot.adapterDeliveredWatts, snapshot.adapterWatts,
                                   snapshot.chargePercent));
    // After permission, the notification is built and added on main.
    center_.requestPermissionIfNeeded([&center = center_, &main = main_, funnel = funnel_](bool granted) {
        if (!granted) return;
        main.post([&center, funnel] {
            NotificationCenter::Content content;
            content.title = Strings::notifyAdapterShortTitle();
            content.body = Strings::notifyAdapterShortBody();
            center.add({Uuid::random().text(), std::move(content)});
            if (funnel) funnel->noteNotificationShown(NotificationPolicy::Kind::adapter);
        });
    });
}

std::string AlertService::adapterShortLogLine(double packWatts, double deliveredWatts,
                                              std::optional<std::int64_t> ratedWatts, double chargePercent) {
    char line[160];
    // Pack watts print with 2 decimals, delivered watts with 1 and charge with none; an unknown
    // rating prints as −1. E.g. "adapter short: pack -3.25 W, delivered 45.0 W, rated 65 W, charge
    // 80 %". Output beyond the 160-byte buffer is cut off.
    std::snprintf(line, sizeof line, "adapter short: pack %.*f W, delivered %.*f W, rated %ld W, charge %.*f %%", 2,
                  packWatts, 1, deliveredWatts, static_cast<long>(ratedWatts.value_or(-1)), 0, chargePercent);
    return line;
}

} // namespace vantorel
