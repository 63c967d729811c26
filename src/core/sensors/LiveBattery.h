#pragma once

#include <optional>

#include "core/domain/BatterySnapshot.h"
#include "core/domain/PowerSource.h"
#include "core/support/Instant.h"

namespace vantorel {

// The live battery state the measuring loop publishes on every tick.
struct LiveBattery {
    BatterySnapshot snapshot{};
    std::optional<PowerSource> powerSource{};    // confirmed; absent until the gate has seen a flag
    std::optional<Instant> sourceChangedAt{};    // when the confirmed source last flipped
    std::optional<double> smoothedWatts{};       // the loop's smoothed discharge watts
};

} // namespace vantorel
