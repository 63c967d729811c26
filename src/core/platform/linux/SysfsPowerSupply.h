#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/BatteryController.h"
#include "core/platform/PowerSources.h"
#include "core/support/Clock.h"

namespace vantorel {

// Battery, adapters and USB-PD capabilities from sysfs. The root is the sysfs
// mount ("/sys", or a recorded tree in tests); power supplies are read from
// <root>/class/power_supply and PD source capabilities of the connected charger
// from <root>/class/typec/<port>-partner/usb_power_delivery.
//
// The battery is every supply of type "Battery" whose scope is not "Device"
// and whose "present" is not 0, read as one pack. Its readings are turned
// into the controller's keys: capacities in mAh (energy_* in µWh is divided
// by one constant design voltage, given as "CapacityVoltage", so the gauge's
// own watt-hours come back unchanged), voltage in mV, current in mA with the
// sign taken from status or, when the status does not say, from the adapter
// (drivers disagree on the sign), temperature in 0.01 °C, and "UpdateTime":
// when the pack's figures last moved. A value that is missing, not a number
// or implausible leaves its key out.
//
// A controller read (exists, properties) always reads the tree afresh; the
// power-source calls that follow it within `reuseFor` share that reading, so
// one battery snapshot (controller, source, time left, adapter) reads each
// file once.
class SysfsPowerSupply final : public BatteryController, public PowerSources {
public:
    explicit SysfsPowerSupply(std::filesystem::path sysfsRoot = "/sys",
                              std::chrono::milliseconds reuseFor = std::chrono::milliseconds(250),
                              const Clock& clock = SystemClock::shared());
    ~SysfsPowerSupply() override;

    bool exists() const override;
    std::optional<PropertyDictionary> properties() const override;

    PropertyDictionary sourceDescription() const override;
    double timeRemainingEstimate() const override;
    std::optional<PropertyDictionary> externalAdapterDetails() const override;

    const std::filesystem::path& root() const { return root_; }

private:
    struct Scan;
    std::shared_ptr<const Scan> scan(bool fresh) const;

    std::filesystem::path root_;
    std::chrono::milliseconds reuseFor_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const Scan> last_;
    mutable std::chrono::steady_clock::time_point lastAt_{};
    const Clock& clock_;
    mutable std::vector<std::optional<std::int64_t>> lastGaugeFigures_;
    mutable std::optional<Instant> gaugeChangedAt_;
};

} // namespace vantorel
