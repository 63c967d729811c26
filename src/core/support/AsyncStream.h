#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/support/StreamCloser.h"

namespace vantorel {

// A stream of values from producers on any thread to one consumer, with an
// unbounded buffer. The producer end (Continuation) yields and finishes; the
// consumer end (AsyncStream) takes values and ends the stream by cancel() or
// by going away. The termination handler runs once, on the thread that ends
// the stream, whichever end does it.
template <class T>
class AsyncStream {
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<T> items;
        bool finished = false;
        std::function<void()> onTermination;
        std::function<void()> onReady;
    };

public:
    class Continuation {
    public:
        // False when the stream has ended (the value is dropped).
        bool yield(T value) const {
            std::function<void()> ready;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->finished) return false;
                state_->items.push_back(std::move(value));
                ready = state_->onReady;
            }
            state_->cv.notify_all();
            if (ready) ready();
            return true;
        }
        // Ends the stream; the consumer still gets what is buffered.
        void finish() const { end(state_); }
        bool isFinished() const {
            std::lock_guard lock(state_->mutex);
            return state_->finished;
        }
        // Runs at once when the stream has already ended.
        void setOnTermination(std::function<void()> handler) const {
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->finished) {
                    state_->onTermination = std::move(handler);
                    return;
                }
            }
            if (handler) handler();
        }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<State> s) : state_(std::move(s)) {}
        std::shared_ptr<State> state_;
    };

    // A new stream and its producer end.
    static std::pair<AsyncStream, Continuation> make() {
        auto state = std::make_shared<State>();
        return {AsyncStream(state), Continuation(state)};
    }

    AsyncStream(AsyncStream&& other) noexcept : state_(std::move(other.state_)) {}
    AsyncStream& operator=(AsyncStream&& other) noexcept {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;
    ~AsyncStream() { cancel(); }

    // Waits for the next value; nothing once the stream has ended and is drained.
    std::optional<T> next() {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->cv.wait(lock, [this] { return state_->finished || !state_->items.empty(); });
        return popLocked();
    }
    template <class Rep, class Period>
    std::optional<T> next(std::chrono::duration<Rep, Period> timeout) {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->cv.wait_for(lock, timeout, [this] { return state_->finished || !state_->items.empty(); });
        return popLocked();
    }
    std::optional<T> tryNext() {
        if (!state_) return std::nullopt;
        std::lock_guard lock(state_->mutex);
        return popLocked();
    }
    // True once the stream has ended (values may still be buffered).
    bool isFinished() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->finished;
    }
    // Called on the producer's thread after each value and once at the end,
    // so a consumer can take values without a thread blocked in next(). Runs
    // at once when something is already there to take.
    void onReady(std::function<void()> callback) {
        if (!state_) return;
        bool now = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->onReady = callback;
            now = state_->finished || !state_->items.empty();
        }
        if (now && callback) callback();
    }
    // Ends the stream from another thread as cancel() would, waking a
    // consumer blocked in next().
    StreamCloser closer() const {
        if (!state_) return {};
        std::weak_ptr<State> weak = state_;
        return StreamCloser([weak] {
            auto state = weak.lock();
            if (!state) return;
            {
                std::lock_guard lock(state->mutex);
                state->items.clear();
            }
            end(state);
        });
    }
    // The consumer stops listening: buffered values are dropped.
    void cancel() {
        if (!state_) return;
        auto state = std::move(state_);
        {
            std::lock_guard lock(state->mutex);
            state->items.clear();
        }
        end(state);
    }

private:
    explicit AsyncStream(std::shared_ptr<State> s) : state_(std::move(s)) {}

    static void end(const std::shared_ptr<State>& state) {
        std::function<void()> handler;
        std::function<void()> ready;
        {
            std::lock_guard lock(state->mutex);
            if (state->finished) return;
            state->finished = true;
            handler = std::move(state->onTermination);
            state->onTermination = nullptr;
            ready = std::move(state->onReady);
            state->onReady = nullptr;
        }
        state->cv.notify_all();
        if (handler) handler();
        if (ready) ready();
    }

    std::optional<T> popLocked() {
        if (state_->items.empty()) return std::nullopt;
        T v = std::move(state_->items.front());
        state_->items.pop_front();
        return v;
    }

    std::shared_ptr<State> state_;
};

} // namespace vantorel
