#pragma once

#include <array>
#include <memory>
#include <optional>

#include "core/domain/SleepBoundarySample.h"
#include "core/platform/SleepWakeNotifier.h"
#include "core/sensors/BatteryProviderProtocol.h"
#include "core/support/Executor.h"
#include "core/support/Scheduler.h"

namespace vantorel {

class AppDatabase;

// Keeps the battery's state around each sleep: one reading as the machine is
// about to sleep and a series after it wakes (0, 60, 300 and 900 s), each
// stored as a sleep-boundary sample. The work runs on the main executor; the
// will-sleep reading is taken inside the notifier's callback, before the
// machine is let go to sleep.
class SleepBoundaryRecorder {
public:
    static constexpr std::array<double, 4> seriesDelays{0, 60, 300, 900};

    SleepBoundaryRecorder(AppDatabase& appDatabase, BatteryProviderProtocol& battery, SleepWakeNotifier& notifier,
                          Scheduler& scheduler, Executor& main);
    ~SleepBoundaryRecorder();
    SleepBoundaryRecorder(const SleepBoundaryRecorder&) = delete;
    SleepBoundaryRecorder& operator=(const SleepBoundaryRecorder&) = delete;

    // Begins listening; a second call starts nothing.
    void start();
    // Stops the after-wake series, then takes the asleep reading.
    void noteSleep(Instant now);
    // Replaces any after-wake series with a new one.
    void noteWake(Instant now);
    // Whether an after-wake series is waiting for its next reading.
    bool seriesRunning() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vantorel
