#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/AppTerminationService.h"
#include "core/alerts/PassiveReceiptService.h"
#include "core/domain/ACPowerBreakdown.h"
#include "core/platform/ProcessIdentity.h"
#include "core/platform/Workspace.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/QuitFlow.h"
#include "core/viewmodel/QuitReceiptMeasurement.h"

namespace vantorel {

// Quitting an application the consumption list or the live breakdown shows:
// finds its group, records the promise on show, asks before signalling bare
// processes, sends the termination and starts the receipt measurement.
//
// Entry points and `quitFlow()` belong to the main thread. The termination
// (which reads the session's applications and signals) and the reading of
// process identities run on `queue`; the measurement starts back on the main
// thread once the termination reached something.
class QuitFlowModel {
public:
    // The identity (pid and start time) of a live process; called on the queue.
    using Identify = std::function<std::optional<ProcessIdentity>(std::int32_t pid)>;
    // Brings an application's windows to the front; called on the main thread.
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
        Activate activate{};
    };

    // A quit of bare processes waiting for the user's yes.
    struct PendingSignalQuit {
        std::string name{};
        std::string groupID{};
        std::vector<std::string> bundleIDs{};
        std::vector<std::int32_t> pids{};
        bool operator==(const PendingSignalQuit&) const = default;
    };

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
    // The quit screen's force quit and the notification's quit action: no
    // count and no new promise.
    void quitGroupNamed(const std::string& name, bool force);
    void quitLiveRow(const ACPowerBreakdown::Row& row, bool force);
    void confirmSignalQuit();
    void cancelSignalQuit() { pending_.reset(); }
    void dismissQuitFlow() { deps_.measurement.quitReceipt().set(std::nullopt); }
    void revealApp(const std::string& name);

    std::optional<QuitFlow> quitFlow() const;
    std::optional<QuitReceipt> freshReceipt() const;
    const std::optional<PendingSignalQuit>& pendingSignalQuit() const { return pending_; }
    const std::optional<RecordedPromise>& recordedPromise() const { return promise_; }

private:
    // Identities read on the queue when a confirmation is asked, so that a
    // pid reused while the user decides is not signalled.
    struct Identities {
        std::vector<ProcessIdentity> list;
    };

    std::optional<ConsumptionViewModel::Group> group(const std::string& key, bool byName) const;
    void quit(const ConsumptionViewModel::Group& g, bool force);
    void performQuit(const PendingSignalQuit& what, bool force, std::shared_ptr<Identities> confirmed);
    QuitReceiptMeasurement::Promise promiseFor(const std::string& groupID) const;

    Dependencies deps_;
    std::optional<PendingSignalQuit> pending_;
    std::shared_ptr<Identities> pendingIdentities_;
    std::optional<RecordedPromise> promise_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vantorel
