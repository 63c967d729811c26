#pragma once

#include <cstdint>
#include <optional>

#include "core/support/PropertyValue.h"

namespace vantorel {

// The charger's reason codes.
struct ChargerReport {
    enum class Bit : int { noHold = 7, heldAtLimit = 24, inhibitedAtLimit = 28 };

    std::int64_t notChargingReason = 0;
    std::int64_t inhibitReason = 0;
    std::int64_t slowChargingReason = 0;
    std::int64_t thermallyLimitedSeconds = 0;
    std::int64_t chargingCurrentMA = 0;

    // From the charger dictionary: "NotChargingReason" and "ChargerInhibitReason"
    // are required integers; the other three default to 0.
    static std::optional<ChargerReport> from(const PropertyDictionary* chargerData);

    bool has(Bit bit) const { return isSet(notChargingReason, bit); }
    bool inhibits(Bit bit) const { return isSet(inhibitReason, bit); }

    bool operator==(const ChargerReport&) const = default;

private:
    static bool isSet(std::int64_t field, Bit bit) {
        return ((static_cast<std::uint64_t>(field) >> static_cast<int>(bit)) & 1u) != 0;
    }
};

} // namespace vantorel
