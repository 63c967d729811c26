#pragma once

#include <optional>

#include "core/domain/BatterySnapshot.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"

namespace vantorel {

// The battery reader as its callers see it.
class BatteryProviderProtocol {
public:
    virtual ~BatteryProviderProtocol() = default;
    // One reading stamped `date`; nothing when the controller cannot be read.
    virtual std::optional<BatterySnapshot> fetch(Instant date, Uuid snapshotID) = 0;
    // Whether the machine has a battery; fixed when the reader is made.
    virtual bool hasBattery() const = 0;
};

} // namespace vantorel
