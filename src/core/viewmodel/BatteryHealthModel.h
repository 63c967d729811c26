#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/domain/BatteryHealthSample.h"
#include "core/sensors/BatteryBiography.h"
#include "core/sensors/LiveBattery.h"
#include "core/support/Executor.h"
#include "core/support/Instant.h"
#include "core/support/Observable.h"

namespace vantorel {

class AppDatabase;

// The battery's long-term record and its monthly health history, and the
// figures derived from them for display. Main-thread object: the controller
// and the store are read on the processing queue.
class BatteryHealthModel {
public:
    using ReadBiography = std::function<BatteryBiography()>;
    using LatestBattery = std::function<std::optional<LiveBattery>()>;
    using Now = std::function<Instant()>;

    static constexpr int historyMonths = 12;

    // `readBiography` reads the controller (never fails: empty when it has
    // nothing); `latestBattery` copies the live service's newest sample;
    // `now` is the view model's clock.
    BatteryHealthModel(AppDatabase& appDatabase, Executor& processingQueue, Executor& mainExecutor,
                       ReadBiography readBiography, LatestBattery latestBattery, Now now);
    BatteryHealthModel(const BatteryHealthModel&) = delete;
    BatteryHealthModel& operator=(const BatteryHealthModel&) = delete;

    Observable<BatteryBiography>& biography() { return biography_; }
    Observable<std::vector<BatteryHealthSample>>& healthHistory() { return healthHistory_; }

    // Reads the biography off the main thread and publishes it.
    void primeBiography();
    // Records this month's sample from the current biography (held at last
    // month's health unless the cycle count fell) and reloads the history.
    void recordHealthSample();
    // The statistics window opened: reads the biography again, then records
    // this month's sample from what was read, in one queue step.
    void windowOpened();

    // The health to show now: never above an earlier month's stored value
    // while the cycle count does not fall.
    std::optional<double> displayedHealthPercent() const;
    // The biography with its health replaced by the displayed one.
    BatteryBiography displayedBiography() const;
    // Of the newest live sample.
    std::optional<double> currentTemperature() const;
    // The energy of a full pack: remaining ÷ charge × 100.
    std::optional<double> packEnergyWh() const;

private:
    void record(std::optional<BatteryBiography> reread, std::optional<BatteryHealthSample> sample);

    AppDatabase& appDatabase_;
    Executor& queue_;
    Executor& main_;
    ReadBiography readBiography_;
    LatestBattery latestBattery_;
    Now now_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    Observable<BatteryBiography> biography_{BatteryBiography::empty()};
    Observable<std::vector<BatteryHealthSample>> healthHistory_;
};

} // namespace vantorel
