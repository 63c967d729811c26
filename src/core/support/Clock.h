#pragma once

#include <chrono>
#include <mutex>

#include "core/support/Instant.h"

namespace vantorel {

using Duration = std::chrono::nanoseconds;

inline double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }
// Non-finite or huge input saturates instead of overflowing.
Duration durationFromSeconds(double seconds);

// Three views of time. Intervals are measured with elapsed(), never by
// subtracting wall times: the wall clock can be set back.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall time (UTC).
    virtual Instant now() const = 0;
    // Time since boot that stops while the machine sleeps (CLOCK_MONOTONIC).
    virtual Duration uptime() const = 0;
    // Time since boot that keeps counting through sleep (CLOCK_BOOTTIME).
    virtual Duration elapsed() const = 0;
};

class SystemClock final : public Clock {
public:
    Instant now() const override;
    Duration uptime() const override;
    Duration elapsed() const override;
    static SystemClock& shared();
};

// Test clock: time moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = Instant::fromMillis(1'740'787'200'000)); // 2025-03-01T00:00:00Z
    Instant now() const override;
    Duration uptime() const override;
    Duration elapsed() const override;

    // The machine is awake for d: all three clocks move.
    void advance(Duration d);
    // The machine sleeps for d: wall and elapsed move, uptime does not.
    void sleep(Duration d);
    // The user or NTP sets the wall clock; nothing else moves.
    void setWall(Instant wall);

private:
    mutable std::mutex mutex_;
    Instant wall_;
    Duration uptime_{};
    Duration elapsed_{};
};

} // namespace vantorel
