/*
 * Runs timed and posted tasks on two schedulers that share one timer queue whose entries come from
 * detail::pushTimer. VirtualScheduler moves a virtual clock by hand and fires each due entry on
 * the caller's thread, setting the clock to that entry's deadline first. ThreadScheduler owns one
 * thread that takes due entries and posted tasks under its mutex, runs them outside it, re-arms a
 * timerfd and then waits in poll on that and an eventfd used for wakeups. A cancellation flag
 * shared with the handle is checked both when entries leave the queue and just before a task runs.
 */
#include "core/support/Scheduler.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/support/ProgramThread.h"

namespace vantorel {

TimerHandle Scheduler::after(Duration delay, Task task) {
    return add(delay, Duration::zero(), Duration::zero(), std::move(task));
}

TimerHandle Scheduler::every(Duration first, Duration interval, Duration tolerance, Task task) {
    if (interval <= Duration::zero()) throw std::invalid_argument("timer interval must be positive");
    return add(first, interval, tolerance, std::move(task));
}

TimerHandle detail::pushTimer(TimerQueue& queue, std::uint64_t& sequence, Duration now, Duration first,
                              Duration interval, Duration tolerance, Scheduler::Task task) {
    // The entry and the handle share this flag; copies of the entry pushed back for repeats keep
    // it, so clearing it stops every later repetition.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    // A negative first delay is clamped to zero; each push takes the next sequence number.
    queue.push({now + std::max(first, Duration::zero()), sequence++, interval, tolerance, alive,
                std::make_shared<Scheduler::Task>(std::move(task))});
    return TimerHandle(alive);
}

TimerHandle VirtualScheduler::add(Duration first, Duration interval, Duration tolerance, Task task) {
    std::lock_guard lock(mutex_);
    return detail::pushTimer(queue_, sequence_, clock_.elapsed(), first, interval, tolerance, std::move(task));
}

void VirtualScheduler::advance(Duration d) {
    const Duration target = clock_.elapsed() + std::max(d, Duration::zero());
    for (;;) {
        detail::TimerEntry entry;
        {
            std::lock_guard lock(mutex_);
            while (!queue_.empty() && !queue_.top().alive->load()) queue_.pop();
            if (queue_.empty() || queue_.top().deadline > target) break;
            entry = queue_.top();
            queue_.pop();
            if (entry.interval > Duration::zero()) {
                detail::TimerEntry next = entry;
                // After a sleep, a repeating timer fires once, then keeps its cadence from then.
                const Duration firesAt = std::max(clock_.elapsed(), entry.deadline);
                next.deadline = entry.deadline + entry.interval;
                // E.g. deadline 10, interval 5, clock already at 22 after a sleep: 15 <= 22, so
                // the next deadline becomes 27.
                if (next.deadline <= firesAt) next.deadline = firesAt + entry.interval;
                next.sequence = sequence_++;
                queue_.push(next);
            }
        }
        const Duration now = clock_.elapsed();
        // The clock is moved to the deadline before the task runs, so the task sees the time it
        // was due; a deadline already passed leaves the clock unchanged.
        if (entry.deadline > now) clock_.advance(entry.deadline - now);
        if (entry.alive->load()) (*entry.task)();
    }
    const Duration now = clock_.elapsed();
    if (target > now) clock_.advance(target - now);
}

void VirtualScheduler::sleepMachine(Duration d) {
    clock_.sleep(d);
    runDue();
}

std::size_t VirtualScheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// --- ThreadScheduler -------------------------------------------------------

ThreadScheduler::ThreadScheduler(std::string label) : clock_(SystemClock::shared()), label_(std::move(label)) {
    // Both descriptors are nonblocking, so the reads that drain them after poll never wait.
    timerFd_ = timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    eventFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (timerFd_ < 0 || eventFd_ < 0) throw std::runtime_error("cannot create timer descriptors");
    thread_ = ProgramThread::start([this] { run(); });
}

ThreadScheduler::~ThreadScheduler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    // The descriptors are closed only after join, since run polls them until it returns.
    if (thread_.joinable()) thread_.join();
    close(timerFd_);
    close(eventFd_);
}

TimerHandle ThreadScheduler::add(Duration first, Duration interval, Duration tolerance, Task task) {
    TimerHandle handle;
    {
        std::lock_guard lock(mutex_);
        handle = detail::pushTimer(queue_, sequence_, clock_.elapsed(), first, interval, tolerance, std::move(task));
    }
    wake();
    return handle;
}

void ThreadScheduler::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    if (!isCurrent()) wake(); // the thread itself looks at the queue before it waits
}

void ThreadScheduler::wake() {
    const std::uint64_t one = 1;
    // Each write adds to the eventfd counter and one read clears it, so several wakes collapse
    // into one pass; a failed write is ignored.
    [[maybe_unused]] auto n = write(eventFd_, &one, sizeof one);
}

void ThreadScheduler::arm(Duration at) {
    // Deadlines are on SystemClock::elapsed(), which is CLOCK_BOOTTIME, the timerfd's own clock.
    itimerspec spec{};
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(at);
    spec.it_value.tv_sec = secs.count();
    spec.it_value.tv_nsec = static_cast<long>((at - secs).count());
    // An all-zero it_value disarms a timerfd, so a deadline of exactly zero becomes one
    // nanosecond, which is already past and fires at once.
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void ThreadScheduler::run() {
    if (!label_.empty()) {
        // A thread name is limited to 15 characters, so the tail of the label is kept: a
        // 20-character label loses its first 5.
        const std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
        pthread_setname_np(pthread_self(), name.c_str());
    }
    for (;;) {
        std::vector<detail::TimerEntry> due;
        std::deque<std::function<void()>> tasks;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            stopping = stopping_;
            // The swap takes every posted task at once; tasks posted while these run wait for the
            // next pass.
            tasks.swap(posted_);
            const Duration now = clock_.elapsed();
            while (!stopping && !queue_.empty()) {
                const auto& top = queue_.top();
                if (!top.alive->load()) {
                    queue_.pop();
                    continue;
                }
                if (top.deadline > now) break;
                detail::TimerEntry entry = top;
                queue_.pop();
                if (entry.interval > Duration::zero()) {
                    detail::TimerEntry next = entry;
                    next.deadline = entry.deadline + entry.interval;
                    // A repeating timer that fell behind skips the missed ticks: deadline 100,
                    // interval 30, now 175 gives 205, not 130.
                    if (next.deadline <= now) next.deadline = now + entry.interval;
                    next.sequence = sequence_++;
                    queue_.push(next);
                }
                due.push_back(std::move(entry));
            }
            if (!stopping) {
                const Duration wake = queue_.latestWake();
                if (wake == Duration::max()) {
                    itimerspec off{};
                    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &off, nullptr);
                } else {
                    arm(wake);
                }
            }
        }
        for (auto& entry : due)
            if (entry.alive->load()) (*entry.task)();
        for (auto& task : tasks) task();
        if (stopping) {
            // What was posted before the end still runs, like a serial queue's.
            std::lock_guard lock(mutex_);
            // Repeats until a pass finds posted_ empty, so tasks posted by the last tasks also
            // run.
            if (posted_.empty()) return;
            continue;
        }
        if (!due.empty() || !tasks.empty()) continue;

        pollfd fds[2] = {{timerFd_, POLLIN, 0}, {eventFd_, POLLIN, 0}};
        int rc = poll(fds, 2, -1);
        // EINTR just repeats the loop; any other poll error ends the thread.
        if (rc < 0 && errno != EINTR) return;
        std::uint64_t sink;
        if (fds[0].revents & POLLIN) [[maybe_unused]] auto a = read(timerFd_, &sink, sizeof sink);
        if (fds[1].revents & POLLIN) [[maybe_unused]] auto b = read(eventFd_, &sink, sizeof sink);
    }
}

} // namespace vantorel
