/*
 * Queues posted tasks under a mutex and runs them only when drain is called, in the order they
 * were posted.
 */
#include "core/support/Executor.h"

namespace vantorel {

void ManualExecutor::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t ManualExecutor::drain() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return ran;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // The task runs outside the lock, so it may post again; the loop then runs that new task
        // too.
        task();
        ++ran;
    }
}

std::size_t ManualExecutor::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

} // namespace vantorel
