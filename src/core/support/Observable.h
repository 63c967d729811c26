#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vantorel {

// Ends a subscription when destroyed. Safe to outlive what it observes.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::move(o.cancel_)) { o.cancel_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            cancel_ = std::move(o.cancel_);
            o.cancel_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        if (cancel_) {
            auto c = std::move(cancel_);
            cancel_ = nullptr;
            c();
        }
    }

private:
    std::function<void()> cancel_;
};

// A list of callbacks, thread-safe; callbacks run outside the lock, on the
// thread that emits.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(const Args&...)>;
    Signal() : state_(std::make_shared<State>()) {}

    [[nodiscard]] Subscription subscribe(Callback cb) {
        std::lock_guard lock(state_->mutex);
        const auto id = state_->next++;
        state_->callbacks.emplace(id, std::make_shared<Callback>(std::move(cb)));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) {
                std::lock_guard l(s->mutex);
                s->callbacks.erase(id);
            }
        });
    }

    void emit(const Args&... args) const {
        std::vector<std::shared_ptr<Callback>> copy;
        {
            std::lock_guard lock(state_->mutex);
            copy.reserve(state_->callbacks.size());
            for (auto& [id, cb] : state_->callbacks) copy.push_back(cb);
        }
        for (auto& cb : copy) (*cb)(args...);
    }

    std::size_t subscriberCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->callbacks.size();
    }

private:
    struct State {
        std::mutex mutex;
        std::uint64_t next = 0;
        std::map<std::uint64_t, std::shared_ptr<Callback>> callbacks;
    };
    std::shared_ptr<State> state_;
};

// Holds a value; subscribers hear of it only when a new value differs.
template <class T>
class Observable {
public:
    Observable() = default;
    explicit Observable(T initial) : value_(std::move(initial)) {}

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    // Returns true when the value changed (and subscribers were told).
    bool set(T value) {
        {
            std::lock_guard lock(mutex_);
            if (value_ == value) return false;
            value_ = value;
        }
        changed_.emit(value);
        return true;
    }

    // The callback is not called with the current value; read get() for that.
    [[nodiscard]] Subscription subscribe(std::function<void(const T&)> cb) { return changed_.subscribe(std::move(cb)); }

private:
    mutable std::mutex mutex_;
    T value_{};
    Signal<T> changed_;
};

} // namespace vantorel
