#include "core/viewmodel/QuitFlowModel.h"

#include <algorithm>

#include "core/support/CheckedRound.h"

namespace vantorel {

QuitFlowModel::QuitFlowModel(Dependencies dependencies) : deps_(std::move(dependencies)) {}

QuitFlowModel::~QuitFlowModel() = default;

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
    promise_ = RecordedPromise{g->id, checkedRound<std::int64_t>(g->equivalentMinutes).value_or(0), g->watts};
    quit(*g, force);
}

void QuitFlowModel::quitGroupNamed(const std::string& name, bool force) {
    if (const auto g = group(name, true)) quit(*g, force);
}

void QuitFlowModel::quitLiveRow(const ACPowerBreakdown::Row& row, bool force) {
    if (const auto g = group(row.id, false)) quit(*g, force);
    else performQuit({row.name, row.id, row.bundleIDs, row.pids}, force, nullptr);
}

void QuitFlowModel::quit(const ConsumptionViewModel::Group& g, bool force) {
    performQuit({g.name, g.id, g.bundleIDs, g.pids}, force, nullptr);
}

QuitReceiptMeasurement::Promise QuitFlowModel::promiseFor(const std::string& groupID) const {
    // Only the group the promise was shown for carries it into the receipt.
    if (!promise_ || promise_->groupID != groupID) return {};
    return {promise_->minutes, promise_->watts};
}

void QuitFlowModel::performQuit(const PendingSignalQuit& what, bool force, std::shared_ptr<Identities> confirmed) {
    auto identify = deps_.identify;
    if (!force && !confirmed && AppTerminationService::needsWarning(what.bundleIDs)) {
        pending_ = what;
        pendingIdentities_ = std::make_shared<Identities>();
        deps_.queue.async([ids = pendingIdentities_, identify, pids = what.pids] {
            for (const auto pid : pids)
                if (auto id = identify ? identify(pid) : std::nullopt) ids->list.push_back(*id);
        });
        return;
    }
    if (deps_.passiveReceipts) deps_.passiveReceipts->expectManualExit(what.bundleIDs, deps_.clock.now());

    std::weak_ptr<int> alive = alive_;
    AppTerminationService& termination = deps_.termination;
    Executor& main = deps_.main;
    deps_.queue.async([this, alive, &termination, &main, identify, what, force, confirmed] {
        std::vector<ProcessIdentity> identities;
        if (confirmed) {
            identities = confirmed->list;
        } else {
            for (const auto pid : what.pids)
                if (auto id = identify ? identify(pid) : std::nullopt) identities.push_back(*id);
        }
        const bool ok = force ? termination.forceTerminate(what.bundleIDs, identities)
                              : termination.terminate(what.bundleIDs, identities);
        if (!ok) return;
        main.post([this, alive, what] {
            if (!alive.lock()) return;
            deps_.measurement.start(what.name, what.bundleIDs, what.pids, promiseFor(what.groupID));
        });
    });
}

void QuitFlowModel::confirmSignalQuit() {
    if (!pending_) return;
    const auto what = *pending_;
    auto ids = pendingIdentities_ ? pendingIdentities_ : std::make_shared<Identities>();
    pending_.reset();
    pendingIdentities_.reset();
    performQuit(what, false, std::move(ids));
}

void QuitFlowModel::revealApp(const std::string& name) {
    const auto g = group(name, true);
    if (!g || !deps_.activate) return;
    std::weak_ptr<int> alive = alive_;
    Workspace& workspace = deps_.workspace;
    Executor& main = deps_.main;
    deps_.queue.async([this, alive, &workspace, &main, bundleIDs = g->bundleIDs, pids = g->pids] {
        const auto apps = workspace.runningApplications();
        auto has = [](const auto& list, const auto& v) { return std::find(list.begin(), list.end(), v) != list.end(); };
        std::optional<WorkspaceApplication> first;
        for (const auto& a : apps) {
            const bool byID = has(bundleIDs, a.bundleIdentifier);
            const bool byPID = !a.processes.empty() && has(pids, a.processes.front().pid);
            if (byID || byPID) {
                first = a;
                break;
            }
        }
        if (!first) return;
        main.post([this, alive, app = *first] {
            if (alive.lock()) deps_.activate(app);
        });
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
    if (pending_) return QuitFlow::confirmSignal(pending_->name);
    const auto r = freshReceipt();
    if (!r) return std::nullopt;
    if (r->refused) return QuitFlow::refused(r->appName);
    if (r->isolated) return QuitFlow::measured(*r);
    return QuitFlow::inconclusive(r->appName);
}

} // namespace vantorel
