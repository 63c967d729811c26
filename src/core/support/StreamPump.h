#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/support/Executor.h"
#include "core/support/StreamCloser.h"

namespace vantorel {

// Takes a stream's values on an executor that already exists, in order, with
// no thread of its own: the stream tells when it has something (a value or
// its end) and one drain at a time is posted. A listener that only waits for
// one kind of value thus costs no thread and wakes nothing while idle.
//
// `Stream` offers tryNext(), isFinished(), closer() and onReady(callback).
template <class Stream>
class StreamPump {
public:
    using Value = std::remove_cvref_t<decltype(*std::declval<Stream&>().tryNext())>;

    StreamPump() = default;
    // `onEnd` runs once, after the last value, when the stream ends on its own
    // (not after stop()); it gets the stream, to read why it ended.
    StreamPump(Stream stream, Executor& executor, std::function<void(Value)> onValue,
               std::function<void(Stream&)> onEnd = {})
        : core_(std::make_shared<Core>(std::move(stream), executor, std::move(onValue), std::move(onEnd))) {
        closer_ = core_->stream.closer();
        std::weak_ptr<Core> weak = core_;
        core_->stream.onReady([weak] {
            if (auto core = weak.lock()) core->ready(core);
        });
    }
    StreamPump(StreamPump&&) noexcept = default;
    StreamPump& operator=(StreamPump&& other) noexcept {
        if (this != &other) {
            stop();
            core_ = std::move(other.core_);
            closer_ = std::move(other.closer_);
        }
        return *this;
    }
    StreamPump(const StreamPump&) = delete;
    StreamPump& operator=(const StreamPump&) = delete;
    ~StreamPump() { stop(); }

    // Ends the stream; no handler starts after this returns (one already
    // running on the executor's thread finishes).
    void stop() {
        if (!core_) return;
        core_->stopped.store(true);
        closer_.close();
        core_.reset();
    }

private:
    struct Core {
        Core(Stream s, Executor& e, std::function<void(Value)> v, std::function<void(Stream&)> end)
            : stream(std::move(s)), executor(e), onValue(std::move(v)), onEnd(std::move(end)) {}

        // On the producer's thread: the first signal since the last drain posts one.
        void ready(const std::shared_ptr<Core>& self) {
            if (stopped.load()) return;
            if (signals.fetch_add(1) == 0) executor.post([self] { self->drain(); });
        }

        // On the executor: everything there is, until no signal came meanwhile.
        void drain() {
            std::size_t seen = signals.load();
            for (;;) {
                while (!stopped.load()) {
                    // Read before taking: once ended, nothing more comes, so
                    // an empty take after it means everything was taken.
                    const bool finished = stream.isFinished();
                    if (auto value = stream.tryNext()) {
                        onValue(std::move(*value));
                        continue;
                    }
                    if (endTold || !finished) break;
                    endTold = true;
                    if (onEnd) onEnd(stream);
                    break;
                }
                const std::size_t left = signals.fetch_sub(seen) - seen;
                if (left == 0) return;
                seen = left;
            }
        }

        Stream stream;
        Executor& executor;
        std::function<void(Value)> onValue;
        std::function<void(Stream&)> onEnd;
        std::atomic<std::size_t> signals{0};
        std::atomic<bool> stopped{false};
        bool endTold = false; // touched by the one running drain only
    };

    std::shared_ptr<Core> core_;
    StreamCloser closer_;
};

} // namespace vantorel
