#pragma once

#include <filesystem>
#include <string_view>

#include "core/platform/UsbDeviceSource.h"

namespace vantorel {

// USB devices from /sys/bus/usb/devices. The kernel knows only the bus power
// of a device's active configuration ("bMaxPower": at most 500 mA on USB 2
// and 896 mA on USB 3), never extra charging current, and that is what goes
// into "UsbPowerSinkAllocation".
class SysfsUsbDeviceSource final : public UsbDeviceSource {
public:
    explicit SysfsUsbDeviceSource(std::filesystem::path sysRoot = "/sys");
    std::optional<std::vector<PropertyDictionary>> entries() override;

    // "500mA" -> 500.
    static std::optional<std::int64_t> milliamps(std::string_view text);

private:
    std::filesystem::path root_;
};

} // namespace vantorel
