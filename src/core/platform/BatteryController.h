#pragma once

#include <optional>

#include "core/support/PropertyValue.h"

namespace vantorel {

// The machine's battery controller, read as one text-keyed property
// dictionary with the controller's own key names ("CurrentCapacity",
// "MaxCapacity", "IsCharging", "Voltage", "Amperage", "CycleCount", ...).
class BatteryController {
public:
    virtual ~BatteryController() = default;
    // Whether the machine has a battery controller at all.
    virtual bool exists() const = 0;
    // All properties at once; nothing when there is no controller or it
    // cannot be read.
    virtual std::optional<PropertyDictionary> properties() const = 0;
};

} // namespace vantorel
