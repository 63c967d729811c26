/*
 * Runs tasks one at a time on a single worker thread: async() appends to a mutex-guarded deque and
 * signals the condition variable, and run() takes the front under the lock, then calls it with the
 * lock released. The destructor sets stopping_ and joins, and run() returns only once the deque is
 * empty.
 */
#include "core/support/SerialQueue.h"

#include <pthread.h>

#include "core/support/Log.h"
#include "core/support/ProgramThread.h"

namespace vantorel {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = ProgramThread::start([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
}

void SerialQueue::run() {
    // Thread names are capped at 15 characters; keep the distinctive tail.
    std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
    pthread_setname_np(pthread_self(), name.c_str());
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // The deque can be empty here only when stopping_ is set, so the thread exits only
            // after the backlog is drained.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // A task that throws a std::exception is logged, and the loop goes on with the next task.
        try {
            task();
        } catch (const std::exception& e) {
            logger("SerialQueue")->error("{}: task threw: {}", label_, e.what());
        }
    }
}

} // namespace vantorel
