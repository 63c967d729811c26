/*
 * Runs one quit measurement at a time. `start` either records the draw before the quit and arms a
 * repeating timer (`measure`), or, without a usable draw on battery, arms a one-second poll
 * (`wait`). Timer ticks arrive on the scheduler's thread and are posted to main, where `isCurrent`
 * drops ticks from a replaced or cancelled task. `finish` and `finishWait` read the machine and
 * the store on the queue through `hop`, then publish a receipt on main; `finish` also saves a
 * sample and refreshes savings. Callbacks hold `alive_` only weakly, so once the object is
 * destroyed, queued work stops.
 */
#include "core/viewmodel/QuitReceiptMeasurement.h"

#include <cmath>

#include "core/alerts/QuitOutcome.h"
#include "core/alerts/QuitReading.h"
#include "core/support/Log.h"

namespace vantorel {

// One quit under watch. `task_` owns it, and replacing or resetting `task_` ends its run.
// `preWatts`, `remainingWh` and `exitAt` are filled only on the measuring path; `passes` counts
// timer ticks on either path.
struct QuitReceiptMeasurement::Task {
    std::string appName;
    std::vector<std::string> bundleIDs;
    std::vector<std::int32_t> pids;
    Promise promise;
    double preWatts = 0;
    std::optional<double> remainingWh;
    Instant exitAt;
    bool disturbed = false;
    int passes = 0;
    TimerHandle timer;
};

namespace {

// Prefers the smoothed draw and falls back to the snapshot's discharge rate when no smoothed value
// is present.
std::optional<double> drawOf(const LiveBattery& live) {
    return live.smoothedWatts ? live.smoothedWatts : live.snapshot.dischargeRate;
}

// Truncates toward zero, so 12.9 gives 12 and -3.7 gives -3. An absent, NaN or infinite value
// gives 0, and so does any magnitude at or above 9.2e18, which keeps the cast inside the int64
// range.
std::int64_t wholeOrZero(std::optional<double> v) {
    if (!v || !std::isfinite(*v) || std::fabs(*v) >= 9.2e18) return 0;
    return static_cast<std::int64_t>(std::trunc(*v));
}

} // namespace

QuitReceiptMeasurement::QuitReceiptMeasurement(Dependencies dependencies) : deps_(std::move(dependencies)) {}

// Stops the timer so that no tick fires into a destroyed object.
QuitReceiptMeasurement::~QuitReceiptMeasurement() { cancel(); }

template <class Work, class Then>
void QuitReceiptMeasurement::hop(Work work, Then then) {
    std::weak_ptr<int> alive = alive_;
    Executor& main = deps_.main;
    // The alive check runs twice: before `work` on the queue and again before `then` on main. If
    // the object dies between the two, the result is dropped.
    deps_.queue.async([alive, &main, work = std::move(work), then = std::move(then)]() mutable {
        if (alive.expired()) return;
        auto result = work();
        main.post([alive, then = std::move(then), result = std::move(result)]() mutable {
            if (alive.lock()) then(std::move(result));
        });
    });
}

// The timer stops first, so no new tick is posted. A tick already posted then fails `isCurrent`
// because `task_` no longer points at its task.
void QuitReceiptMeasurement::cancel() {
    if (task_) task_->timer.cancel();
    task_.reset();
}

void QuitReceiptMeasurement::start(const std::string& appName, const std::vector<std::string>& bundleIDs,
                                   const std::vector<std::int32_t>& pids, Promise promise) {
    // Any earlier measurement or wait ends here, so only one task is ever current.
    cancel();
    auto task = std::make_shared<Task>();
    task->appName = appName;
    task->bundleIDs = bundleIDs;
    task->pids = pids;
    task->promise = promise;
    task_ = task;

    const auto live = deps_.liveBattery.current();
    const auto draw = live ? drawOf(*live) : std::nullopt;
    // Measuring needs the battery as the power source and a draw strictly above `minimumWatts`. A
    // draw of exactly 2 W, a NaN draw (the negated comparison catches it), a missing reading or
    // any other source goes to `wait` instead.
    if (!live || live->powerSource != PowerSource::battery || !draw || !(*draw > minimumWatts)) {
        wait(*task);
        return;
    }
    // The baseline is taken now, right after the termination was sent, and `exitAt` marks that
    // moment.
    task->preWatts = *draw;
    task->remainingWh = live->snapshot.remainingWh;
    task->exitAt = now();
    measure(*task);
}

void QuitReceiptMeasurement::measure(Task& task) {
    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<Task> weakTask = task_;
    const auto step = durationFromSeconds(measuringStep);
    // The timer runs on the scheduler's thread: it only hands over to main.
    Executor& main = deps_.main;
    // Ticks every `measuringStep` seconds; 40 passes at a 3 s step make the 120 s window.
    task.timer = deps_.scheduler.every(step, step, Duration::zero(), [this, alive, weakTask, &main] {
        main.post([this, alive, weakTask] {
            auto t = weakTask.lock();
            if (!alive.lock() || !isCurrent(t)) return;
            // A tick that sees the machine off battery marks the run disturbed. A missing reading
            // leaves the flag as it is.
            if (const auto live = deps_.liveBattery.current(); live && live->snapshot.isOnBattery == false)
                t->disturbed = true;
            // Ticks before the 40th only count. The 40th stops the timer and finishes.
            if (++t->passes < measuringPasses) return;
            t->timer.cancel();
            finish(t);
        });
    });
}

void QuitReceiptMeasurement::finish(std::shared_ptr<Task> task) {
    // The post-quit reading is taken on main at the final tick, before the queue hop, so it
    // reflects the moment the window closed.
    const auto reading =
        QuitReading::make(deps_.liveBattery.current(), task->disturbed, task->preWatts, task->remainingWh);
    struct Read {
        bool stillRunning = false;
        std::optional<Instant> sessionStartedAt;
    };
    auto isRunning = deps_.isRunning;
    AppDatabase& db = deps_.appDatabase;
    hop(
        [isRunning, &db, bundleIDs = task->bundleIDs, pids = task->pids] {
            Read r;
            r.stillRunning = isRunning && isRunning(bundleIDs, pids);
            if (const auto window = db.lastCompletedWindow()) r.sessionStartedAt = window->sessionStartedAt;
            return r;
        },
        [this, task, reading](Read read) {
            // A `start` or `cancel` during the hop replaced `task_`, so a stale result is dropped
            // here.
            if (!isCurrent(task)) return;
            task_.reset();
            const Instant at = now();
            const auto outcome = QuitOutcome::evaluate(reading.isOnBattery, task->preWatts, reading.postWatts,
                                                       reading.remainingWh, read.stillRunning);
            // A relaunched application gets only a refused receipt: no sample is saved and
            // `noteReceipt` is not called.
            if (outcome.kind == QuitOutcome::Kind::relaunched) {
                quitReceipt_.set(QuitReceipt{.appName = task->appName, .computedAt = at, .refused = true});
                return;
            }
            // Other exits in the window turn the stored outcome inconclusive. The on-screen
            // receipt below still carries the measured figures.
            const bool overlapped =
                deps_.passiveReceipts && deps_.passiveReceipts->otherExitsHappened(task->exitAt, at, task->bundleIDs);
            const auto track =
                deps_.passiveReceipts ? deps_.passiveReceipts->takePromiseTrack(task->bundleIDs, task->appName, at)
                                      : std::nullopt;
            const bool measured = outcome.kind == QuitOutcome::Kind::measured;

            QuitReceiptSample s;
            // The sample's key is the first bundle ID, or the application name when there are
            // none.
            const std::string key = task->bundleIDs.empty() ? task->appName : task->bundleIDs.front();
            s.id = QuitReceiptSample::makeID(task->exitAt, key);
            s.exitAt = task->exitAt;
            s.appName = task->appName;
            if (!task->bundleIDs.empty()) s.bundleID = task->bundleIDs.front();
            s.trigger = "manual";
            s.sessionStartedAt = read.sessionStartedAt;
            // Minutes are stored only from 1 up and watts only above 0. `promiseWasShown` follows
            // the minutes alone.
            if (task->promise.minutes >= 1) s.promisedMinutes = static_cast<double>(task->promise.minutes);
            if (task->promise.watts > 0) s.promisedWatts = task->promise.watts;
            s.promiseAt = task->exitAt;
            s.promiseWasShown = task->promise.minutes > 0;
            if (track) {
                s.promisedMinutesLow = track->minutesLow;
                s.promisedMinutesHigh = track->minutesHigh;
                s.promisedWattsLow = track->wattsLow;
                s.promisedWattsHigh = track->wattsHigh;
                s.promiseSampleCount = track->count;
                s.promiseFirstAt = track->first.at;
            }
            s.preWatts = task->preWatts;
            s.postWatts = reading.postReading;
            s.remainingWh = reading.remainingWh;
            s.disturbed = task->disturbed;
            s.overlapped = overlapped;
            s.outcome = measured && !overlapped ? "measured" : "inconclusive";

            // Savings is refreshed only after a measured quit's sample has been saved, and that
            // refresh runs on main.
            SavingsService* savings = measured ? deps_.savings : nullptr;
            AppDatabase& db = deps_.appDatabase;
            hop(
                [&db, s] {
                    // The save runs on the queue; a failure is only logged. The work returns 0
                    // because `hop` passes a result to `then`.
                    if (const auto status = db.save(s); !status)
                        logger("QuitReceipts")->error("saving a quit receipt failed: {}", status.error());
                    return 0;
                },
                [savings](int) {
                    if (savings) savings->refresh();
                });

            // A receipt that is not measured carries only the name and the time.
            QuitReceipt receipt{.appName = task->appName, .computedAt = at};
            if (measured) {
                receipt.deltaWatts = outcome.deltaWatts;
                receipt.minutesGained = outcome.minutesGained;
                receipt.isolated = true;
                receipt.promisedMinutes = task->promise.minutes;
            }
            quitReceipt_.set(receipt);
            // When the quit was not measured, the measured minutes passed on are 0.
            if (deps_.noteReceipt)
                deps_.noteReceipt(task->promise.minutes, measured ? outcome.minutesGained : 0,
                                  measured ? ReceiptOutcome::measured : ReceiptOutcome::inconclusive);
        });
}

void QuitReceiptMeasurement::wait(Task& task) {
    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<Task> weakTask = task_;
    Executor& main = deps_.main;
    // A one-shot timer re-armed after each pass. Each pass checks liveness on the queue and then
    // either finishes, when the application is gone or after 10 passes (about 10 s), or waits
    // again.
    task.timer = deps_.scheduler.after(durationFromSeconds(waitingStep), [this, alive, weakTask, &main] {
        main.post([this, alive, weakTask] {
            auto t = weakTask.lock();
            if (!alive.lock() || !isCurrent(t)) return;
            ++t->passes;
            auto isRunning = deps_.isRunning;
            hop([isRunning, bundleIDs = t->bundleIDs,
                 pids = t->pids] { return isRunning && isRunning(bundleIDs, pids); },
                [this, t](bool running) {
                    if (!isCurrent(t)) return;
                    if (!running || t->passes >= waitingPasses) finishWait(t);
                    else wait(*t);
                });
        });
    });
}

void QuitReceiptMeasurement::finishWait(std::shared_ptr<Task> task) {
    auto isRunning = deps_.isRunning;
    // Liveness is checked once more here; an application still running makes the receipt refused.
    hop([isRunning, bundleIDs = task->bundleIDs, pids = task->pids] { return isRunning && isRunning(bundleIDs, pids); },
        [this, task](bool running) {
            if (!isCurrent(task)) return;
            task_.reset();
            quitReceipt_.set(QuitReceipt{.appName = task->appName, .computedAt = now(), .refused = running});
        });
}

void QuitReceiptMeasurement::receipt(const std::string& appNamed,
                                     std::function<void(std::optional<QuitReceipt>)> completion) {
    SavingsService* savings = deps_.savings;
    // Looks up the last measurement through savings on the queue. With no savings service or no
    // sample, `completion` receives nullopt.
    hop(
        [savings, appNamed]() -> std::optional<QuitReceipt> {
            if (!savings) return std::nullopt;
            const auto sample = savings->lastMeasurement(appNamed);
            if (!sample) return std::nullopt;
            return receiptFrom(*sample);
        },
        [completion = std::move(completion)](std::optional<QuitReceipt> r) {
            if (completion) completion(std::move(r));
        });
}

QuitReceipt QuitReceiptMeasurement::receiptFrom(const QuitReceiptSample& sample) {
    QuitReceipt r;
    r.appName = sample.appName;
    // With no post reading the delta is 0; a pre-quit draw of 9.5 W and a post draw of 6.0 W give
    // 3.5. `computedAt` is the exit time, not the moment of reading.
    r.deltaWatts = sample.postWatts ? sample.preWatts - *sample.postWatts : 0;
    r.minutesGained = wholeOrZero(sample.measuredMinutes());
    r.isolated = true;
    r.computedAt = sample.exitAt;
    r.refused = false;
    r.promisedMinutes = wholeOrZero(sample.promisedMinutes);
    r.promisedMinutesLow = wholeOrZero(sample.promisedMinutesLow);
    r.promisedMinutesHigh = wholeOrZero(sample.promisedMinutesHigh);
    return r;
}

} // namespace vantorel
