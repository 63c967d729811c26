#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace vantorel {

// Where results are handed back to, usually the main thread. The Qt side posts
// to its event loop; tests use ManualExecutor and drain it.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void post(std::function<void()> task) = 0;
};

// Runs tasks at once, on the caller's thread.
class InlineExecutor final : public Executor {
public:
    void post(std::function<void()> task) override { task(); }
};

class ManualExecutor final : public Executor {
public:
    void post(std::function<void()> task) override;
    // Runs queued tasks, including ones they post, until none is left; returns how many ran.
    std::size_t drain();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace vantorel
