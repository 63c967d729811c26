#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/platform/AccessoryBatterySource.h"
#include "core/platform/PairedDeviceSource.h"
#include "core/sensors/PairedDeviceNames.h"
#include "core/sensors/WirelessDevice.h"

namespace vantorel {

// Accessories that report a battery (mice, keyboards, trackpads and what else
// the machine lists). Blocks on the machine's device list: call it off the UI
// thread. Keeps nothing between calls.
class WirelessDeviceProvider {
public:
    // Over the machine's power_supply devices, UPower and BlueZ names.
    WirelessDeviceProvider();
    WirelessDeviceProvider(std::shared_ptr<AccessoryBatterySource> accessories,
                           std::shared_ptr<PairedDeviceSource> paired);

    // Ascending by percent; equal charges keep the source's order.
    std::vector<WirelessDevice> devices() const;

    static std::optional<WirelessDevice> device(const PropertyDictionary& properties,
                                                const PairedDeviceNames::Table& names);

private:
    std::shared_ptr<AccessoryBatterySource> accessories_;
    std::shared_ptr<PairedDeviceSource> paired_;
};

} // namespace vantorel
