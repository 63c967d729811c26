/*
 * Delivers power-source change events to at most one stream at a time. The State shared through
 * shared_ptr holds the notifier subscription, the current stream's continuation and a generation
 * count. Notifier callbacks and termination handlers keep only weak references, so they do nothing
 * once the service is gone. Opening a new stream finishes the previous one, and the subscription
 * is dropped either by stop or when the current stream ends.
 */
#include "core/sensors/PowerSourceService.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace vantorel {

struct PowerSourceService::State {
    explicit State(PowerSourceNotifier& n) : notifier(n) {}
    PowerSourceNotifier& notifier;
    mutable std::mutex mutex;
    std::optional<Subscription> runLoopSource;
    std::optional<AsyncStream<Event>::Continuation> continuation;
    std::uint64_t generation = 0; // of the stream that owns the source
    // Set while subscribe runs without the lock, so a second registerSource call in that window
    // does not subscribe twice.
    bool registering = false;

    // Registration happens outside the lock: a notifier may call back at once.
    static void registerSource(const std::shared_ptr<State>& self) {
        {
            std::lock_guard lock(self->mutex);
            if (self->runLoopSource || self->registering) return;
            self->registering = true;
        }
        std::weak_ptr<State> weak = self;
        auto source = self->notifier.subscribe([weak] {
            auto state = weak.lock();
            if (!state) return;
            std::optional<AsyncStream<Event>::Continuation> target;
            {
                std::lock_guard lock(state->mutex);
                // The continuation is copied under the lock and yielded outside it, so a consumer
                // reacting to the event can call back into the service.
                target = state->continuation;
            }
            if (target) target->yield(Event{});
        });
        std::lock_guard lock(self->mutex);
        self->registering = false;
        self->runLoopSource = std::move(source);
    }

    void removeSource() {
        std::optional<Subscription> source;
        {
            std::lock_guard lock(mutex);
            source.swap(runLoopSource);
        }
        // Cancelled outside the lock.
    }
};

PowerSourceService::PowerSourceService(PowerSourceNotifier& notifier) : state_(std::make_shared<State>(notifier)) {}

PowerSourceService::~PowerSourceService() { stop(); }

AsyncStream<PowerSourceService::Event> PowerSourceService::makeEventStream() {
    auto [stream, continuation] = AsyncStream<Event>::make();
    std::optional<AsyncStream<Event>::Continuation> previous;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(state_->mutex);
        previous = std::move(state_->continuation);
        state_->continuation = continuation;
        // The new generation marks this stream as the owner of the subscription.
        generation = ++state_->generation;
    }
    State::registerSource(state_);
    std::weak_ptr<State> weak = state_;
    continuation.setOnTermination([weak, generation] {
        auto state = weak.lock();
        if (!state) return;
        {
            std::lock_guard lock(state->mutex);
            if (state->generation != generation) return; // a newer stream owns the source
        }
        state->removeSource();
    });
    // Finished after the handover, so its termination handler sees an older generation and leaves
    // the subscription in place.
    if (previous) previous->finish();
    return std::move(stream);
}

void PowerSourceService::stop() {
    std::optional<AsyncStream<Event>::Continuation> current;
    {
        std::lock_guard lock(state_->mutex);
        current = std::move(state_->continuation);
        state_->continuation.reset();
        // Bumping the generation turns the termination handler of the stream finished below into a
        // no-op.
        ++state_->generation;
    }
    // The subscription is removed before the stream is finished.
    state_->removeSource();
    if (current) current->finish();
}

bool PowerSourceService::isListening() const {
    std::lock_guard lock(state_->mutex);
    return state_->runLoopSource.has_value();
}

} // namespace vantorel
