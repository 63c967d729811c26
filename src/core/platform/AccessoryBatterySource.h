#pragma once

#include <optional>
#include <vector>

#include "core/support/PropertyValue.h"

namespace vantorel {

// Accessories that report a battery, one property set each, with the keys
// "BatteryPercent" (number), "Product" (text), "DeviceAddress" (text),
// "SerialNumber" (text) and "Transport" (text; "USB" while the accessory
// charges over its cable). No value when the query itself failed.
class AccessoryBatterySource {
public:
    virtual ~AccessoryBatterySource() = default;
    virtual std::optional<std::vector<PropertyDictionary>> entries() = 0;
};

} // namespace vantorel
