#pragma once

#include <memory>
#include <variant>

#include "core/platform/PowerSourceNotifier.h"
#include "core/support/AsyncStream.h"

namespace vantorel {

// Turns the system's power-source notifications into a stream of empty
// events; consumers read the battery themselves. One stream is live at a
// time: a new one finishes the previous, and ending a replaced stream leaves
// the current one listening.
class PowerSourceService {
public:
    using Event = std::monostate;

    explicit PowerSourceService(PowerSourceNotifier& notifier);
    ~PowerSourceService(); // stop()
    PowerSourceService(const PowerSourceService&) = delete;
    PowerSourceService& operator=(const PowerSourceService&) = delete;

    // Always returns a stream; when the system gives no notifications it never yields.
    AsyncStream<Event> makeEventStream();
    // Removes the notification source and finishes the current stream.
    void stop();
    // Whether a notification source is registered.
    bool isListening() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vantorel
