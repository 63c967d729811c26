#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/support/Channel.h"
#include "core/support/Observable.h"
#include "core/support/StreamCloser.h"

namespace vantorel {

// The values of one store query, delivered when they change: the first value
// at once, then one after each committed write that changes it. Unbounded;
// read from any thread. A failed evaluation ends the stream with its error.
template <class T>
class StoreStream {
public:
    struct State {
        Channel<T> channel;
        std::mutex mutex;
        std::optional<T> last;
        std::optional<std::string> error;

        // Called on the store's queue with a fresh value.
        void offer(T value) {
            {
                std::lock_guard lock(mutex);
                if (error || (last && *last == value)) return;
                last = value;
            }
            channel.send(std::move(value));
        }
        void fail(std::string message) {
            {
                std::lock_guard lock(mutex);
                if (error) return;
                error = std::move(message);
            }
            channel.close();
        }
    };

    StoreStream(std::shared_ptr<State> state, Subscription subscription)
        : state_(std::move(state)), subscription_(std::move(subscription)) {}

    // Blocks for the next value; none once the stream has ended.
    std::optional<T> next() { return state_->channel.receive(); }
    template <class Rep, class Period>
    std::optional<T> next(std::chrono::duration<Rep, Period> timeout) {
        return state_->channel.receive(timeout);
    }
    std::optional<T> tryNext() { return state_->channel.tryReceive(); }
    // True once the stream has ended (values may still be buffered).
    bool isFinished() const { return state_->channel.isClosed(); }
    // See Channel::onReady.
    void onReady(std::function<void()> callback) { state_->channel.onReady(std::move(callback)); }

    // The error that ended the stream, if one did.
    std::optional<std::string> error() const {
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }

    // Closes the channel from another thread, waking a consumer blocked in
    // next(); the subscription ends when the stream itself goes.
    StreamCloser closer() const {
        std::weak_ptr<State> weak = state_;
        return StreamCloser([weak] {
            if (auto state = weak.lock()) state->channel.close();
        });
    }

    // Stops listening; values already delivered can still be read.
    void cancel() {
        subscription_.reset();
        state_->channel.close();
    }

private:
    std::shared_ptr<State> state_;
    Subscription subscription_;
};

} // namespace vantorel
