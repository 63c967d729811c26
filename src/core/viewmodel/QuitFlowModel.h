#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/AppTerminationService.h"
#include "core/alerts/PassiveReceiptService.h"
#include "core/alerts/QuitTarget.h"
#include "core/domain/ACPowerBreakdown.h"
#include "core/platform/ProcessIdentity.h"
#include "core/platform/Workspace.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/QuitFlow.h"
#include "core/viewmodel/QuitReceiptMeasurement.h"

namespace vantorel {

// Quitting an application the consumption list, the live breakdown or a
// notification shows: finds its group, records the promise on show, asks
// before signalling bare processes, sends the termination to the processes
// as they were sampled and starts the receipt measurement. A quit that finds
// nothing left, or nothing it may signal, says so instead.
//
// Entry points, `quitFlow()` and its observers belong to the main thread. The
// termination (which reads the session's applications and signals) runs on
// `queue`; its answer comes back on the main thread.
class QuitFlowModel {
public:
    // The identity (pid and start time) of a live process; called on the queue.
    using Identify = std::function<std::optional<ProcessIdentity>(std::int32_t pid)>;
    // Brings an application's windows to the front; called on the queue.
    using Activate = std::function<void(const WorkspaceApplication&)>;

    struct Dependencies {
        // The list on show now; read on the main thread.
        std::function<ConsumptionViewModel()> consumption;
        AppTerminationService& termination; // used on the queue only
        Workspace& workspace;               // read on the queue
        Identify identify;
        QuitReceiptMeasurement& measurement;
        const Clock& clock;
        SerialQueue& queue;
        Executor& main;
        PassiveReceiptService* passiveReceipts = nullptr;
        std::function<void()> noteQuit{};
        Activate activate{}; // none: applications cannot be brought forward here
    };

    // A quit of bare processes waiting for the user's yes.
    using PendingSignalQuit = QuitTarget;

    // The promise the last quit by group id had on show.
    struct RecordedPromise {
        std::string groupID{};
        std::int64_t minutes = 0;
        double watts = 0;
        bool operator==(const RecordedPromise&) const = default;
    };

    static constexpr double receiptLifetime = 300; // seconds

    explicit QuitFlowModel(Dependencies dependencies);
    ~QuitFlowModel();
    QuitFlowModel(const QuitFlowModel&) = delete;
    QuitFlowModel& operator=(const QuitFlowModel&) = delete;

    void quitGroup(const std::string& id, bool force);
    // The quit screen's force quit: the application of the last quit sent
    // under that name, else the listed group of that name. No count and no
    // new promise.
    void quitGroupNamed(const std::string& name, bool force);
    void quitLiveRow(const ACPowerBreakdown::Row& row, bool force);
    // The notification's Quit: the application it named, as it was measured
    // then, whatever the lists show now. `present` is called on the main
    // thread when the quit needs the user's eye: a confirmation to give, or
    // nothing left to quit, or nothing it may quit. Logged either way.
    void quitNotified(const QuitTarget& target, std::function<void()> present);
    void confirmSignalQuit();
    void cancelSignalQuit();
    void dismissQuitFlow();
    void revealApp(const std::string& name);
    // Whether revealApp can bring an application forward on this desktop.
    bool canReveal() const { return static_cast<bool>(deps_.activate); }

    std::optional<QuitFlow> quitFlow() const;
    std::optional<QuitReceipt> freshReceipt() const;
    const std::optional<PendingSignalQuit>& pendingSignalQuit() const { return pending_; }
    const std::optional<RecordedPromise>& recordedPromise() const { return promise_; }
    // Told on the main thread whenever what quitFlow() gives may have changed.
    [[nodiscard]] Subscription observe(std::function<void()> callback) {
        return changed_.subscribe(std::move(callback));
    }

private:
    // What became of the last quit when no receipt will tell it.
    struct Outcome {
        QuitFlow::Kind kind = QuitFlow::Kind::gone;
        std::string name{};
        Instant at{};
    };
    using Done = std::function<void(SignalResult)>;

    std::optional<ConsumptionViewModel::Group> group(const std::string& key, bool byName) const;
    void quit(const ConsumptionViewModel::Group& g, bool force);
    void performQuit(const QuitTarget& what, bool force, bool confirmed, Done done = {});
    void finished(const QuitTarget& what, SignalResult result, bool force);
    QuitReceiptMeasurement::Promise promiseFor(const std::string& groupID) const;
    void setOutcome(std::optional<Outcome> outcome);

    Dependencies deps_;
    std::optional<PendingSignalQuit> pending_;
    std::optional<RecordedPromise> promise_;
    std::optional<Outcome> outcome_;
    std::optional<QuitTarget> lastSent_; // what the quit screen's force quit acts on
    Signal<> changed_;
    Subscription receiptChanges_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vantorel
