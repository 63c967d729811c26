/*
 * Lists USB entries from the source whose power-sink allocation is at least 900 mA. Each is named
 * by its product name or, failing that, its product string; entries with neither are left out. An
 * unreadable source yields an empty list.
 */
#include "core/sensors/ConnectedDeviceProvider.h"

#include <algorithm>
#include <cmath>

#include "core/platform/linux/SysfsUsbDeviceSource.h"

namespace vantorel {

ConnectedDeviceProvider::ConnectedDeviceProvider() : ConnectedDeviceProvider(std::make_shared<SysfsUsbDeviceSource>()) {}

ConnectedDeviceProvider::ConnectedDeviceProvider(std::shared_ptr<UsbDeviceSource> source) : source_(std::move(source)) {}

std::vector<ConnectedDevice> ConnectedDeviceProvider::chargingDevices() const {
    const auto entries = source_->entries();
    if (!entries) return {};
    std::vector<ConnectedDevice> out;
    for (const auto& e : *entries) {
        const auto allocation = truncatedIntegerProperty(e, "UsbPowerSinkAllocation");
        // A missing allocation excludes the entry just as a small one does.
        if (!allocation || *allocation < kMinimumMilliamps) continue;
        const std::string* name = stringProperty(e, "USB Product Name");
        if (!name) name = stringProperty(e, "kUSBProductString");
        if (!name) continue;
        out.push_back({*name, *allocation});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const ConnectedDevice& a, const ConnectedDevice& b) { return a.milliamps > b.milliamps; });
    return out;
}

} // namespace vantorel
