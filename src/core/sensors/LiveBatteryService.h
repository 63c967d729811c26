#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/sensors/LiveBattery.h"
#include "core/support/AsyncStream.h"
#include "core/support/Uuid.h"

namespace vantorel {

// Where the measuring loop publishes the live battery state and everyone else
// takes it: the newest value on demand, or a stream that starts with the
// newest value and then gets every later one.
class LiveBatteryService {
public:
    LiveBatteryService();
    ~LiveBatteryService();
    LiveBatteryService(const LiveBatteryService&) = delete;
    LiveBatteryService& operator=(const LiveBatteryService&) = delete;

    void update(const LiveBattery& battery);
    std::optional<LiveBattery> current() const;
    // A subscription; ending it (cancel or destruction) unregisters it. A
    // subscriber never receives a value older than one it already has.
    AsyncStream<LiveBattery> stream();

    std::size_t subscriberCount() const;

private:
    struct Subscriber;
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vantorel
