#pragma once

#include <memory>
#include <vector>

#include "core/platform/UsbDeviceSource.h"
#include "core/sensors/ConnectedDevice.h"

namespace vantorel {

// USB devices with a bus allocation of at least 900 mA, largest first.
class ConnectedDeviceProvider {
public:
    static constexpr std::int64_t kMinimumMilliamps = 900;

    // Over the machine's sysfs USB devices.
    ConnectedDeviceProvider();
    explicit ConnectedDeviceProvider(std::shared_ptr<UsbDeviceSource> source);

    // Equal allocations keep the source's order.
    std::vector<ConnectedDevice> chargingDevices() const;

private:
    std::shared_ptr<UsbDeviceSource> source_;
};

} // namespace vantorel
