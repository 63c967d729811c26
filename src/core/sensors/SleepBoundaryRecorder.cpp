#include "core/sensors/SleepBoundaryRecorder.h"

#include <cstdint>

#include "core/store/AppDatabase.h"

namespace vantorel {

struct SleepBoundaryRecorder::State : std::enable_shared_from_this<State> {
    State(AppDatabase& db, BatteryProviderProtocol& b, SleepWakeNotifier& n, Scheduler& s, Executor& m)
        : appDatabase(db), battery(b), notifier(n), scheduler(s), main(m) {}

    AppDatabase& appDatabase;
    BatteryProviderProtocol& battery;
    SleepWakeNotifier& notifier;
    Scheduler& scheduler;
    Executor& main;
    std::optional<Subscription> sleepTask;
    std::optional<Subscription> wakeTask;
    TimerHandle seriesTask;
    std::uint64_t series = 0; // the running series; bumped to stop it
    Duration wokeAt{};        // Clock::elapsed() at the wake
    bool seriesActive = false;

    void cancelSeries() {
        ++series;
        seriesActive = false;
        seriesTask.cancel();
    }

    // Takes the reading of step `index` once its delay has passed since the
    // wake, then waits for the next one.
    void step(std::uint64_t run, std::size_t index) {
        if (run != series) return;
        if (index >= seriesDelays.size()) {
            seriesActive = false;
            return;
        }
        const double delay = seriesDelays[index];
        const Duration due = wokeAt + durationFromSeconds(delay);
        const Duration now = scheduler.clock().elapsed();
        if (due > now) {
            std::weak_ptr<State> weak = weak_from_this();
            seriesTask = scheduler.after(due - now, [weak, run, index] {
                auto self = weak.lock();
                if (!self) return;
                self->main.post([weak, run, index] {
                    if (auto state = weak.lock()) state->step(run, index);
                });
            });
            return;
        }
        capture(SleepBoundarySample::Kind::awake, delay, scheduler.clock().now());
        step(run, index + 1);
    }

    void noteSleep(Instant now) {
        cancelSeries();
        capture(SleepBoundarySample::Kind::asleep, std::nullopt, now);
    }

    void noteWake() {
        cancelSeries();
        wokeAt = scheduler.clock().elapsed();
        seriesActive = true;
        step(series, 0);
    }

    void capture(SleepBoundarySample::Kind kind, std::optional<double> sinceWake, Instant now) {
        auto snapshot = battery.fetch(now, Uuid::random());
        if (!snapshot) return;
        auto sample = SleepBoundarySample::make(*snapshot, kind, sinceWake);
        if (!sample) return;
        // The store logs a failed write; a boundary sample is not worth a retry.
        (void)appDatabase.save(std::vector<SleepBoundarySample>{*sample});
    }
};

SleepBoundaryRecorder::SleepBoundaryRecorder(AppDatabase& appDatabase, BatteryProviderProtocol& battery,
                                             SleepWakeNotifier& notifier, Scheduler& scheduler, Executor& main)
    : state_(std::make_shared<State>(appDatabase, battery, notifier, scheduler, main)) {}

SleepBoundaryRecorder::~SleepBoundaryRecorder() {
    state_->cancelSeries();
    state_->sleepTask.reset();
    state_->wakeTask.reset();
}

void SleepBoundaryRecorder::start() {
    if (state_->sleepTask || state_->wakeTask) return;
    std::weak_ptr<State> weak = state_;
    // Called on the notifier's thread, the main thread: the will-sleep reading
    // must be done before the callback returns.
    state_->sleepTask = state_->notifier.onWillSleep([weak] {
        if (auto s = weak.lock()) s->noteSleep(s->scheduler.clock().now());
    });
    state_->wakeTask = state_->notifier.onDidWake([weak] {
        if (auto s = weak.lock()) s->noteWake();
    });
}

void SleepBoundaryRecorder::noteSleep(Instant now) { state_->noteSleep(now); }

// The series is timed from the wake on the clock that counts through sleep.
void SleepBoundaryRecorder::noteWake(Instant /*now*/) { state_->noteWake(); }

bool SleepBoundaryRecorder::seriesRunning() const { return state_->seriesActive; }

} // namespace vantorel
