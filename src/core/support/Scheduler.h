#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/support/Clock.h"
#include "core/support/Executor.h"

namespace vantorel {

// Cancels its timer when cancelled or destroyed. Movable, not copyable.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<std::atomic<bool>> alive) : alive_(std::move(alive)) {}
    TimerHandle(TimerHandle&&) noexcept = default;
    TimerHandle& operator=(TimerHandle&& other) noexcept {
        if (this != &other) {
            cancel();
            alive_ = std::move(other.alive_);
        }
        return *this;
    }
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { cancel(); }

    void cancel() {
        if (alive_) alive_->store(false);
        alive_.reset();
    }
    bool active() const { return alive_ && alive_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> alive_;
};

// Timers on the clock that counts through sleep (Clock::elapsed), so a timer
// due during suspend fires right after wake instead of being pushed back.
class Scheduler {
public:
    using Task = std::function<void()>;
    virtual ~Scheduler() = default;
    virtual const Clock& clock() const = 0;
    // Runs task once, delay from now.
    [[nodiscard]] TimerHandle after(Duration delay, Task task);
    // Runs task after `first`, then every `interval`; `tolerance` lets the
    // system coalesce wake-ups (the task may run up to that much late).
    [[nodiscard]] TimerHandle every(Duration first, Duration interval, Duration tolerance, Task task);

protected:
    // A timer due `first` from now; a zero interval fires once.
    virtual TimerHandle add(Duration first, Duration interval, Duration tolerance, Task task) = 0;
};

namespace detail {
struct TimerEntry {
    Duration deadline;
    std::uint64_t sequence;
    Duration interval; // zero: one-shot
    Duration tolerance;
    std::shared_ptr<std::atomic<bool>> alive;
    std::shared_ptr<Scheduler::Task> task;
};
struct TimerLater {
    bool operator()(const TimerEntry& a, const TimerEntry& b) const {
        return a.deadline != b.deadline ? a.deadline > b.deadline : a.sequence > b.sequence;
    }
};
struct TimerQueue : std::priority_queue<TimerEntry, std::vector<TimerEntry>, TimerLater> {
    // The latest moment the next wake-up may come: the earliest deadline plus
    // tolerance of the live timers. Timers due by then run on that one wake-up.
    Duration latestWake() const {
        Duration latest = Duration::max();
        for (const auto& entry : c)
            if (entry.alive->load()) latest = std::min(latest, entry.deadline + entry.tolerance);
        return latest;
    }
};
// Queues a timer due `first` after `now` and gives the handle that cancels it.
TimerHandle pushTimer(TimerQueue& queue, std::uint64_t& sequence, Duration now, Duration first, Duration interval,
                      Duration tolerance, Scheduler::Task task);
} // namespace detail

// Virtual time for tests: hours of timers run in microseconds.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(ManualClock& clock) : clock_(clock) {}
    const Clock& clock() const override { return clock_; }

    // Moves the awake machine forward by d, running every timer that falls
    // due on the way, in deadline order, with the clock set to its deadline.
    void advance(Duration d);
    // The machine sleeps for d; timers that fell due run as it wakes.
    void sleepMachine(Duration d);
    // Runs timers already due.
    void runDue() { advance(Duration::zero()); }
    std::size_t pendingCount() const;

private:
    TimerHandle add(Duration first, Duration interval, Duration tolerance, Task task) override;
    ManualClock& clock_;
    mutable std::mutex mutex_;
    detail::TimerQueue queue_;
    std::uint64_t sequence_ = 0;
};

// Real timers on one worker thread, woken by a CLOCK_BOOTTIME timerfd; no polling.
// Tasks run on that thread. A timer runs up to its tolerance late, so that
// timers due close together share one wake-up.
//
// The thread is also a serial queue: posted tasks run on it in order, between
// timers. A loop whose ticks come from its own timers thus wakes one thread
// per tick, not a timer thread that hands over to a queue thread.
class ThreadScheduler final : public Scheduler, public Executor {
public:
    // `label` names the thread (its last 15 characters).
    explicit ThreadScheduler(std::string label = {});
    ~ThreadScheduler() override; // runs what is posted, then joins
    const Clock& clock() const override { return clock_; }

    void post(std::function<void()> task) override;
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Runs `f` on the thread and waits for it; inline from the thread itself.
    template <class F>
    auto sync(F&& f) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if (isCurrent()) return f();
        std::packaged_task<R()> task(std::forward<F>(f));
        auto future = task.get_future();
        post([&task] { task(); });
        return future.get();
    }

private:
    TimerHandle add(Duration first, Duration interval, Duration tolerance, Task task) override;
    void run();
    void wake();
    void arm(Duration deadline);

    const SystemClock& clock_;
    std::string label_;
    std::mutex mutex_;
    detail::TimerQueue queue_;
    std::deque<std::function<void()>> posted_;
    std::uint64_t sequence_ = 0;
    bool stopping_ = false;
    int timerFd_ = -1;
    int eventFd_ = -1;
    std::thread thread_;
};

} // namespace vantorel
