/*
 * Runs the quit of an application and decides what the popover's quit screen shows. Every entry
 * point resolves a `QuitTarget` and passes it to `performQuit`, which either parks it in
 * `pending_` for confirmation or signals it on `deps_.queue` and reports back through `deps_.main`
 * to `finished`. A sent signal starts the receipt measurement, while refused and gone results
 * become a clock-stamped `Outcome`. `quitFlow` then picks the pending confirmation, or whichever
 * of outcome and receipt is newer, within `receiptLifetime`; `changed_` fires on each state change
 * and on each receipt change.
 */
#include "core/viewmodel/QuitFlowModel.h"

#include <algorithm>

#include "core/support/CheckedRound.h"
#include "core/support/Log.h"

namespace vantorel {

namespace {

auto log() { return logger("QuitFlow"); }

// Used only for the log line in `finished`.
const char* text(SignalResult result) {
    switch (result) {
    case SignalResult::sent: return "asked to quit";
    case SignalResult::refused: return "not ours to quit";
    case SignalResult::gone: return "already gone";
    }
    return "?";
}

} // namespace

QuitFlowModel::QuitFlowModel(Dependencies dependencies) : deps_(std::move(dependencies)) {
    // The subscription is held in `receiptChanges_`, so any new receipt makes observers re-read
    // `quitFlow`.
    receiptChanges_ = deps_.measurement.quitReceipt().subscribe([this](const auto&) { changed_.emit(); });
}

QuitFlowModel::~QuitFlowModel() = default;

// The first group whose name (when `byName`) or id matches is returned; there is none when no
// consumption source is set.
std::optional<ConsumptionViewModel::Group> QuitFlowModel::group(const std::string& key, bool byName) const {
    if (!deps_.consumption) return std::nullopt;
    const auto list = deps_.consumption();
    for (const auto& g : list.groupList())
        if ((byName ? g.name : g.id) == key) return g;
    return std::nullopt;
}

void QuitFlowModel::quitGroup(const std::string& id, bool force) {
    const auto g = group(id, false);
    if (!g) return;
    if (deps_.noteQuit) deps_.noteQuit();
    // Only quits started from a listed group record a promise. Minutes that fail `checkedRound`
    // count as 0, and an unknown id returns early before `noteQuit`.
    promise_ = RecordedPromise{g->id, checkedRound<std::int64_t>(g->equivalentMinutes).value_or(0), g->watts};
    quit(*g, force);
}

void QuitFlowModel::quitGroupNamed(const std::string& name, bool force) {
    // The application the last quit reached, as it was then: the list may
    // have moved on since, or never have been read.
    if (lastSent_ && lastSent_->name == name) {
        // `confirmed` is false, so a target that needs a warning is still parked for confirmation.
        performQuit(*lastSent_, force, false);
        return;
    }
    if (const auto g = group(name, true)) quit(*g, force);
}

void QuitFlowModel::quitLiveRow(const ACPowerBreakdown::Row& row, bool force) {
    // A row missing from the list is quit with its own name, id, bundle ids and identities, so it
    // carries no promise.
    if (const auto g = group(row.id, false)) quit(*g, force);
    else performQuit({row.name, row.id, row.bundleIDs, row.identities}, force, false);
}

void QuitFlowModel::quit(const ConsumptionViewModel::Group& g, bool force) {
    performQuit({g.name, g.id, g.bundleIDs, g.identities}, force, false);
}

QuitReceiptMeasurement::Promise QuitFlowModel::promiseFor(const std::string& groupID) const {
    // Only the group the promise was shown for carries it into the receipt.
    if (!promise_ || promise_->groupID != groupID) return {};
    return {promise_->minutes, promise_->watts};
}

void QuitFlowModel::setOutcome(std::optional<Outcome> outcome) {
    // Clearing an already empty outcome emits nothing, so a quit that clears nothing does not
    // notify twice.
    if (!outcome && !outcome_) return;
    outcome_ = std::move(outcome);
    changed_.emit();
}

void QuitFlowModel::performQuit(const QuitTarget& what, bool force, bool confirmed, Done done) {
    // `needsWarning` is skipped for forced or confirmed quits; otherwise the target waits in
    // `pending_` and nothing is signalled.
    if (!force && !confirmed && AppTerminationService::needsWarning(what.bundleIDs)) {
        pending_ = what;
        changed_.emit();
        return;
    }
    // A new quit replaces what the last one left to say.
    setOutcome(std::nullopt);
    // The expected exit is registered before the signal goes out.
    if (deps_.passiveReceipts) deps_.passiveReceipts->expectManualExit(what.bundleIDs, deps_.clock.now());

    // Callbacks check this weak pointer on the main executor; once the model is destroyed the lock
    // fails and the result is dropped.
    std::weak_ptr<int> alive = alive_;
    AppTerminationService& termination = deps_.termination;
    Executor& main = deps_.main;
    // The worker task uses only the termination service and the main executor; `this` is touched
    // only after the alive check on main.
    deps_.queue.async([this, alive, &termination, &main, what, force, done = std::move(done)] {
        const SignalResult result = force ? termination.forceTerminate(what.bundleIDs, what.processes)
                                          : termination.terminate(what.bundleIDs, what.processes);
        main.post([this, alive, what, force, result, done] {
            if (!alive.lock()) return;
            finished(what, result, force);
            if (done) done(result);
        });
    });
}

void QuitFlowModel::finished(const QuitTarget& what, SignalResult result, bool force) {
    log()->info("{}quit of {}: {}", force ? "forced " : "", what.name, text(result));
    switch (result) {
    case SignalResult::sent:
        // `lastSent_` changes only on a sent signal, and the measurement receives the promise only
        // if it was made for this group.
        lastSent_ = what;
        deps_.measurement.start(what.name, what.bundleIDs, what.pids(), promiseFor(what.groupID));
        break;
    // A refused signal becomes the `notAllowed` screen; the `refused` screen comes only from a
    // receipt.
    case SignalResult::refused: setOutcome(Outcome{QuitFlow::Kind::notAllowed, what.name, deps_.clock.now()}); break;
    case SignalResult::gone: setOutcome(Outcome{QuitFlow::Kind::gone, what.name, deps_.clock.now()}); break;
    }
}

void QuitFlowModel::quitNotified(const QuitTarget& target, std::function<void()> present) {
    log()->info("quit of {} from a notification", target.name);
    // Without a warning the quit goes ahead at once, and `present` is called only when the signal
    // was not sent.
    if (!AppTerminationService::needsWarning(target.bundleIDs)) {
        performQuit(target, false, false, [present](SignalResult result) {
            if (result != SignalResult::sent && present) present();
        });
        return;
    }
    // Bare processes, perhaps long after the notification was posted: a
    // confirmation is asked only while one of them still runs.
    std::weak_ptr<int> alive = alive_;
    Executor& main = deps_.main;
    // A process counts as running only when `identify` returns the same identity for its pid, so a
    // pid reused by another process does not count; with no `identify`, nothing counts as running.
    deps_.queue.async([this, alive, &main, target, present, identify = deps_.identify] {
        const bool running =
            identify && std::any_of(target.processes.begin(), target.processes.end(), [&](const ProcessIdentity& p) {
                return identify(p.pid) == std::optional<ProcessIdentity>(p);
            });
        main.post([this, alive, target, present, running] {
            if (!alive.lock()) return;
            if (running) {
                log()->info("quit of {} waits for the user's confirmation", target.name);
                pending_ = target;
                changed_.emit();
            } else {
                // Nothing still running is reported as a gone outcome.
                finished(target, SignalResult::gone, false);
            }
            // `present` runs in both branches, after the state it should show is set.
            if (present) present();
        });
    });
}

void QuitFlowModel::confirmSignalQuit() {
    if (!pending_) return;
    // The target is copied before the reset; passing `confirmed` as true skips the warning that
    // parked it.
    const auto what = *pending_;
    pending_.reset();
    changed_.emit();
    performQuit(what, false, true);
}

void QuitFlowModel::cancelSignalQuit() {
    if (!pending_) return;
    pending_.reset();
    changed_.emit();
}

void QuitFlowModel::dismissQuitFlow() {
    // Both the outcome and the stored receipt are cleared, so `quitFlow` returns nothing until the
    // next quit.
    setOutcome(std::nullopt);
    deps_.measurement.quitReceipt().set(std::nullopt);
}

void QuitFlowModel::revealApp(const std::string& name) {
    if (!deps_.activate) return;
    std::optional<QuitTarget> target;
    if (lastSent_ && lastSent_->name == name) target = lastSent_;
    else if (const auto g = group(name, true)) target = QuitTarget{g->name, g->id, g->bundleIDs, g->identities};
    // With no known target the request is dropped.
    if (!target) return;
    // Matching is by bundle identifier first, then by an app whose first process is one of the
    // target's; otherwise a bare entry with an empty bundle identifier is activated.
    deps_.queue.async([&workspace = deps_.workspace, activate = deps_.activate, target = *target] {
        const auto apps = workspace.runningApplications();
        auto has = [](const auto& list, const auto& v) { return std::find(list.begin(), list.end(), v) != list.end(); };
        const auto byID = std::find_if(apps.begin(), apps.end(), [&](const WorkspaceApplication& a) {
            return has(target.bundleIDs, a.bundleIdentifier);
        });
        if (byID != apps.end()) return activate(*byID);
        const auto byPID = std::find_if(apps.begin(), apps.end(), [&](const WorkspaceApplication& a) {
            return !a.processes.empty() && has(target.processes, a.processes.front());
        });
        if (byPID != apps.end()) return activate(*byPID);
        // Bare processes: their own windows, found by their pids.
        activate(WorkspaceApplication{"", target.name, target.processes});
    });
}

std::optional<QuitReceipt> QuitFlowModel::freshReceipt() const {
    const auto r = deps_.measurement.quitReceipt().get();
    if (!r) return std::nullopt;
    // A receipt stamped in the future (the wall clock was set back) is fresh.
    if (deps_.clock.now().secondsSince(r->computedAt) < receiptLifetime) return r;
    return std::nullopt;
}

std::optional<QuitFlow> QuitFlowModel::quitFlow() const {
    // A pending confirmation outranks any outcome or receipt.
    if (pending_) return QuitFlow::confirmSignal(pending_->name);
    const auto r = freshReceipt();
    // On equal stamps the outcome wins over the receipt, because the comparison below uses `>=`.
    const bool outcomeFresh = outcome_ && deps_.clock.now().secondsSince(outcome_->at) < receiptLifetime;
    // Whichever came last speaks for the last quit.
    if (outcomeFresh && (!r || outcome_->at >= r->computedAt))
        return outcome_->kind == QuitFlow::Kind::notAllowed ? QuitFlow::notAllowed(outcome_->name)
                                                             : QuitFlow::gone(outcome_->name);
    if (!r) return std::nullopt;
    // A refused receipt is checked before `isolated`; a receipt that is neither counts as
    // inconclusive.
    if (r->refused) return QuitFlow::refused(r->appName);
    if (r->isolated) return QuitFlow::measured(*r);
    return QuitFlow::inconclusive(r->appName);
}

} // namespace vantorel
