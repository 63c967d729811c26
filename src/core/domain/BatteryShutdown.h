#pragma once

#include <cstdint>
#include <optional>

#include "core/support/Instant.h"
#include "core/support/PropertyValue.h"

namespace vantorel {

// The battery controller's note of the last shutdown on battery.
struct BatteryShutdown {
    std::int64_t displayedPercent = 0; // 0…100
    double packVolts = 0;
    double temperatureCelsius = 0;     // 0 when not reported
    Instant happenedAt{};

    // "ShutDownUISoc" 0…100, "ShutDownVoltage" > 0 mV and "ShutDownTimestamp"
    // > 0 s are required integers; "ShutDownTemperature" is hundredths of °C.
    static std::optional<BatteryShutdown> from(const PropertyDictionary& raw);

    // The screen still showed at least 10 %.
    bool wasUnexpected() const { return displayedPercent >= 10; }
    // 0 ≤ now − happenedAt < 30 days.
    bool isFresh(Instant now) const;

    bool operator==(const BatteryShutdown&) const = default;
};

} // namespace vantorel
