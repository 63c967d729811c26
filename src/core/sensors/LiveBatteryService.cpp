/*
 * Keeps the newest battery state with a rising sequence number and fans each update out to
 * per-subscriber streams. Registration, the latest value and the counter change only under one
 * lock. Delivery runs outside that lock on a copied subscriber list, and each subscriber's own
 * lock and `delivered` number keep its values in order.
 */
#include "core/sensors/LiveBatteryService.h"

#include <vector>

namespace vantorel {

// Each value carries the sequence number it was published under; delivery to
// one subscriber is serialised and drops anything not newer than what it
// already got, so the first value (yielded outside the lock) can never land
// after a later update.
struct LiveBatteryService::Subscriber {
    explicit Subscriber(AsyncStream<LiveBattery>::Continuation c) : continuation(std::move(c)) {}
    void deliver(std::uint64_t sequence, const LiveBattery& value) {
        std::lock_guard lock(mutex);
        if (sequence <= delivered) return;
        delivered = sequence;
        continuation.yield(value);
    }
    std::mutex mutex;
    std::uint64_t delivered = 0;
    AsyncStream<LiveBattery>::Continuation continuation;
};

struct LiveBatteryService::State {
    mutable std::mutex lock;
    std::optional<LiveBattery> latest;
    std::uint64_t sequence = 0;
    std::map<Uuid, std::shared_ptr<Subscriber>> continuations;
};

LiveBatteryService::LiveBatteryService() : state_(std::make_shared<State>()) {}

LiveBatteryService::~LiveBatteryService() {
    std::map<Uuid, std::shared_ptr<Subscriber>> subscribers;
    {
        std::lock_guard lock(state_->lock);
        // The map is swapped out so the streams are finished without holding the lock. Any
        // termination handler that then runs finds its entry already gone.
        subscribers.swap(state_->continuations);
    }
    for (auto& [id, s] : subscribers) s->continuation.finish();
}

void LiveBatteryService::update(const LiveBattery& battery) {
    std::vector<std::shared_ptr<Subscriber>> targets;
    std::uint64_t sequence = 0;
    {
        std::lock_guard lock(state_->lock);
        state_->latest = battery;
        // The first update carries 1, so a fresh subscriber's `delivered` of 0 accepts it.
        sequence = ++state_->sequence;
        targets.reserve(state_->continuations.size());
        for (auto& [id, s] : state_->continuations) targets.push_back(s);
    }
    for (auto& s : targets) s->deliver(sequence, battery);
}

std::optional<LiveBattery> LiveBatteryService::current() const {
    std::lock_guard lock(state_->lock);
    return state_->latest;
}

AsyncStream<LiveBattery> LiveBatteryService::stream() {
    auto [stream, continuation] = AsyncStream<LiveBattery>::make();
    auto subscriber = std::make_shared<Subscriber>(continuation);
    const auto id = Uuid::random();
    std::optional<LiveBattery> latest;
    std::uint64_t sequence = 0;
    {
        std::lock_guard lock(state_->lock);
        state_->continuations.emplace(id, subscriber);
        latest = state_->latest;
        sequence = state_->sequence;
    }
    // If an update lands between the snapshot and this call, the subscriber already holds a higher
    // number and this older value is dropped.
    if (latest) subscriber->deliver(sequence, *latest);
    // The handler holds only a weak reference, so ending a stream after the service is gone does
    // nothing.
    std::weak_ptr<State> weak = state_;
    continuation.setOnTermination([weak, id] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->lock);
            state->continuations.erase(id);
        }
    });
    return std::move(stream);
}

std::size_t LiveBatteryService::subscriberCount() const {
    std::lock_guard lock(state_->lock);
    return state_->continuations.size();
}

} // namespace vantorel
