/*
 * Implements the production clock on the system wall clock and the kernel's monotonic and
 * boot-time clocks. Also implements a mutex-guarded test clock whose three readings move only
 * through advance, sleep and setWall.
 */
#include "core/support/Clock.h"

#include <cmath>
#include <ctime>

namespace vantorel {
namespace {
Duration readClock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}
} // namespace

Duration durationFromSeconds(double seconds) {
    if (std::isnan(seconds)) return Duration::zero();
    // NaN gives zero, and infinities clamp like any other large value. For example, 1e10 s becomes
    // 9e9 s, which is 9e18 ns, just under the int64 maximum.
    constexpr double limit = 9.0e9; // ~285 years in seconds; well inside int64 nanoseconds
    if (seconds > limit) seconds = limit;
    if (seconds < -limit) seconds = -limit;
    return Duration(static_cast<Duration::rep>(std::llround(seconds * 1e9)));
}

Instant SystemClock::now() const { return Instant::fromTimePoint(std::chrono::system_clock::now()); }
Duration SystemClock::uptime() const { return readClock(CLOCK_MONOTONIC); }
Duration SystemClock::elapsed() const { return readClock(CLOCK_BOOTTIME); }

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock(Instant start) : wall_(start), uptime_(std::chrono::hours(1)), elapsed_(std::chrono::hours(1)) {}

Instant ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return wall_;
}
Duration ManualClock::uptime() const {
    std::lock_guard lock(mutex_);
    return uptime_;
}
Duration ManualClock::elapsed() const {
    std::lock_guard lock(mutex_);
    return elapsed_;
}

void ManualClock::advance(Duration d) {
    std::lock_guard lock(mutex_);
    // duration_cast truncates to whole milliseconds, so advancing by 1.5 ms moves the wall clock 1
    // ms while uptime and elapsed move 1.5 ms.
    wall_ = wall_.addingMillis(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    uptime_ += d;
    elapsed_ += d;
}

void ManualClock::sleep(Duration d) {
    std::lock_guard lock(mutex_);
    wall_ = wall_.addingMillis(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    elapsed_ += d;
}

void ManualClock::setWall(Instant wall) {
    std::lock_guard lock(mutex_);
    wall_ = wall;
}

} // namespace vantorel
