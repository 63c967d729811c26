#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace vantorel {

// Unbounded, closable stream between threads. After close(), receivers get
// what is left, then nothing.
template <class T>
class Channel {
public:
    // False when the channel is closed (the value is dropped).
    bool send(T value) {
        std::function<void()> ready;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return false;
            items_.push_back(std::move(value));
            ready = onReady_;
        }
        cv_.notify_one();
        if (ready) ready();
        return true;
    }

    // Called on the sender's thread after each value and once on close, so a
    // receiver need not block a thread in receive(). Runs at once when
    // something is already there to take.
    void onReady(std::function<void()> callback) {
        bool now = false;
        {
            std::lock_guard lock(mutex_);
            onReady_ = callback;
            now = closed_ || !items_.empty();
        }
        if (now && callback) callback();
    }

    // Blocks until a value arrives or the channel is closed and empty.
    std::optional<T> receive() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return closed_ || !items_.empty(); });
        return popLocked();
    }

    template <class Rep, class Period>
    std::optional<T> receive(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, timeout, [this] { return closed_ || !items_.empty(); });
        return popLocked();
    }

    std::optional<T> tryReceive() {
        std::lock_guard lock(mutex_);
        return popLocked();
    }

    void close() {
        std::function<void()> ready;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            closed_ = true;
            ready = std::move(onReady_);
            onReady_ = nullptr;
        }
        cv_.notify_all();
        if (ready) ready();
    }

    bool isClosed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    std::optional<T> popLocked() {
        if (items_.empty()) return std::nullopt;
        T v = std::move(items_.front());
        items_.pop_front();
        return v;
    }
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<T> items_;
    bool closed_ = false;
    std::function<void()> onReady_;
};

} // namespace vantorel
