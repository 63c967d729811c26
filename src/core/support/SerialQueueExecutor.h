#pragma once

#include "core/support/Executor.h"
#include "core/support/SerialQueue.h"

namespace vantorel {

// Runs posted tasks on a serial queue's worker thread, one at a time, in order.
class SerialQueueExecutor final : public Executor {
public:
    explicit SerialQueueExecutor(SerialQueue& queue) : queue_(queue) {}
    void post(std::function<void()> task) override { queue_.async(std::move(task)); }

private:
    SerialQueue& queue_;
};

} // namespace vantorel
