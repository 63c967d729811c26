#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/PassiveReceiptService.h"
#include "core/alerts/SavingsService.h"
#include "core/analytics/ReceiptOutcome.h"
#include "core/domain/QuitReceipt.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/store/AppDatabase.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "core/support/Scheduler.h"
#include "core/support/SerialQueue.h"

namespace vantorel {

// What quitting an application saved: the battery draw before the quit against
// the draw two minutes later, shown as a receipt and stored as a "manual" quit
// sample. Without a measurable draw on battery it only waits a few seconds to
// learn whether the application went away.
//
// Entry points and the receipt belong to the main thread; the store and the
// machine are read on `queue`, and results come back through `main`.
class QuitReceiptMeasurement {
public:
    // Whether the application still runs; called on the queue.
    using Liveness =
        std::function<bool(const std::vector<std::string>& bundleIDs, const std::vector<std::int32_t>& pids)>;
    using NoteReceipt =
        std::function<void(std::int64_t promisedMinutes, std::int64_t measuredMinutes, ReceiptOutcome outcome)>;

    // The promise that was on show for the quit application; zero when none.
    struct Promise {
        std::int64_t minutes = 0;
        double watts = 0;
        bool operator==(const Promise&) const = default;
    };

    struct Dependencies {
        AppDatabase& appDatabase;
        LiveBatteryService& liveBattery;
        Liveness isRunning;
        Scheduler& scheduler;
        SerialQueue& queue;
        Executor& main;
        PassiveReceiptService* passiveReceipts = nullptr; // main thread only
        SavingsService* savings = nullptr;                // refreshed on the main thread
        NoteReceipt noteReceipt{};
    };

    static constexpr int measuringPasses = 40;
    static constexpr double measuringStep = 3;  // seconds
    static constexpr int waitingPasses = 10;
    static constexpr double waitingStep = 1;    // seconds
    static constexpr double minimumWatts = 2;   // a draw must exceed it to be measured

    explicit QuitReceiptMeasurement(Dependencies dependencies);
    ~QuitReceiptMeasurement();
    QuitReceiptMeasurement(const QuitReceiptMeasurement&) = delete;
    QuitReceiptMeasurement& operator=(const QuitReceiptMeasurement&) = delete;

    // The receipt of the last quit; absent until one is made or once dismissed.
    Observable<std::optional<QuitReceipt>>& quitReceipt() { return quitReceipt_; }

    // After a termination was sent: measure for two minutes, or wait for the
    // exit. Cancels whatever measurement or wait was running.
    void start(const std::string& appName, const std::vector<std::string>& bundleIDs,
               const std::vector<std::int32_t>& pids, Promise promise);
    // Drops the running measurement or wait; nothing is written.
    void cancel();
    bool isBusy() const { return task_ != nullptr; }

    // The newest confirmed measured quit of the application, as a receipt;
    // read on the queue, handed to `completion` on the main thread.
    void receipt(const std::string& appNamed, std::function<void(std::optional<QuitReceipt>)> completion);
    static QuitReceipt receiptFrom(const QuitReceiptSample& sample);

private:
    struct Task;
    void measure(Task& task);
    void wait(Task& task);
    void finish(std::shared_ptr<Task> task);
    void finishWait(std::shared_ptr<Task> task);
    bool isCurrent(const std::shared_ptr<Task>& task) const { return task && task_ == task; }
    Instant now() const { return deps_.scheduler.clock().now(); }
    // Runs `work` on the queue, then `then` with its result on the main thread
    // while this object lives.
    template <class Work, class Then>
    void hop(Work work, Then then);

    Dependencies deps_;
    Observable<std::optional<QuitReceipt>> quitReceipt_;
    std::shared_ptr<Task> task_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vantorel
