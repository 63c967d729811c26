#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/domain/BatteryHealth.h"
#include "core/domain/EnergyModeProvider.h"
#include "core/platform/BatteryController.h"
#include "core/platform/PowerSources.h"
#include "core/sensors/BatteryProviderProtocol.h"
#include "core/support/Clock.h"
#include "core/support/Preferences.h"

namespace vantorel {

// Reads the battery controller and the adapter into one snapshot per call.
// Between calls it keeps a slowly moving reference voltage for the watt-hour
// figures, a held remaining capacity that never rises on battery, the gauge's
// previous accumulators (for mean adapter watts) and its previous update stamp
// (for when the current measuring window began). The reference voltage and
// the held capacity survive a quick relaunch through three preference keys.
//
// One provider is shared by the measuring loop, the sleep recorder and the
// night report, on different threads: every call runs under one lock.
class BatteryProvider final : public BatteryProviderProtocol {
public:
    static constexpr const char* referenceVoltageKey = "batteryProvider.referenceVoltage";
    static constexpr const char* lastRemainingKey = "batteryProvider.lastRemainingMAh";
    static constexpr const char* savedAtKey = "batteryProvider.referencesSavedAt";
    // Time constant of the reference voltage, seconds.
    static constexpr double referenceTimeConstant = 14'400;
    // References older than this are not restored, seconds.
    static constexpr double restoreWindow = 180;
    // References are written at most this often, seconds.
    static constexpr double saveInterval = 30;

    struct Telemetry {
        double updateTime = 0;
        std::map<std::string, std::pair<double, double>> sums; // channel -> (accumulator, count)
    };
    struct MeterStamps {
        std::optional<double> previous;
        double current = 0;
    };

    BatteryProvider(Preferences& defaults, const BatteryController& controller, const PowerSources& powerSources,
                    const Clock& clock, EnergyModeProvider energyModes = EnergyModeProvider());

    std::optional<BatterySnapshot> fetch(Instant date, Uuid snapshotID) override;
    bool hasBattery() const override { return hasBattery_; }

    // The condition word and basis line for a capacity percentage.
    static std::pair<std::string, std::string> condition(double maxCapacityPercent);
    static std::optional<BatteryHealth> makeHealth(const PropertyDictionary& props);

    // For tests and diagnostics.
    std::optional<double> referenceVoltage() const;
    std::optional<double> lastRemainingMAh() const;

private:
    std::map<std::string, double> telemetryWatts(const PropertyDictionary& props);
    static std::optional<double> plausible(std::optional<double> watts);
    double referenceVoltage(double measured, Instant at);
    void saveReferences();
    void restoreReferences();
    std::optional<Instant> meterWindowStart(const PropertyDictionary& props);
    static std::optional<double> calculateTimeToFull(const PropertyDictionary& powerSourceInfo,
                                                     const PropertyDictionary& props, bool isCharging);

    mutable std::mutex mutex_;
    std::optional<double> referenceVoltage_;
    std::optional<Instant> lastSampleAt_;
    std::optional<double> lastRemainingMAh_;
    std::optional<bool> wasOnBattery_;
    std::optional<Instant> lastSavedAt_;
    std::optional<Telemetry> lastTelemetry_;
    std::map<std::string, double> telemetryAverages_;
    std::optional<MeterStamps> meterStamps_;
    Preferences& defaults_;
    const BatteryController& controller_;
    const PowerSources& powerSources_;
    const Clock& clock_;
    EnergyModeProvider energyModes_;
    bool hasBattery_ = false;
};

} // namespace vantorel
