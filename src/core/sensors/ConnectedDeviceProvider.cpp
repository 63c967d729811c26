#include "core/sensors/ConnectedDeviceProvider.h"

#include <algorithm>
#include <cmath>

#include "core/platform/linux/SysfsUsbDeviceSource.h"

namespace vantorel {

namespace {

std::optional<std::int64_t> intValue(const PropertyDictionary& p, std::string_view key) {
    const auto it = p.find(key);
    if (it == p.end()) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&it->second.storage())) return *i;
    if (const auto* d = std::get_if<double>(&it->second.storage())) {
        if (!std::isfinite(*d) || std::fabs(*d) > 9.0e18) return std::nullopt;
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

const std::string* stringValue(const PropertyDictionary& p, std::string_view key) {
    const auto it = p.find(key);
    return it == p.end() ? nullptr : std::get_if<std::string>(&it->second.storage());
}

} // namespace

ConnectedDeviceProvider::ConnectedDeviceProvider() : ConnectedDeviceProvider(std::make_shared<SysfsUsbDeviceSource>()) {}

ConnectedDeviceProvider::ConnectedDeviceProvider(std::shared_ptr<UsbDeviceSource> source) : source_(std::move(source)) {}

std::vector<ConnectedDevice> ConnectedDeviceProvider::chargingDevices() const {
    const auto entries = source_->entries();
    if (!entries) return {};
    std::vector<ConnectedDevice> out;
    for (const auto& e : *entries) {
        const auto allocation = intValue(e, "UsbPowerSinkAllocation");
        if (!allocation || *allocation < kMinimumMilliamps) continue;
        const std::string* name = stringValue(e, "USB Product Name");
        if (!name) name = stringValue(e, "kUSBProductString");
        if (!name) continue;
        out.push_back({*name, *allocation});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const ConnectedDevice& a, const ConnectedDevice& b) { return a.milliamps > b.milliamps; });
    return out;
}

} // namespace vantorel
