#pragma once

#include <optional>
#include <vector>

#include "core/support/PropertyValue.h"

namespace vantorel {

// Devices on the USB buses, one property set each, with the keys
// "UsbPowerSinkAllocation" (number, mA), "USB Product Name" and
// "kUSBProductString" (text). No value when the query itself failed.
class UsbDeviceSource {
public:
    virtual ~UsbDeviceSource() = default;
    virtual std::optional<std::vector<PropertyDictionary>> entries() = 0;
};

} // namespace vantorel
