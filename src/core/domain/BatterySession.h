#pragma once

#include "core/support/Instant.h"

namespace vantorel {

// One stretch of running on the battery, from an unplugging (or the start of
// measuring) to the next charge or long interruption.
struct BatterySession {
    Instant id{};        // the session's start
    Instant startedAt{};
    Instant endedAt{};   // the latest end of its windows
    double energyWh = 0; // sum of its windows' energy
    double measuredSeconds = 0; // time its windows cover; 0 when built without session stamps

    bool operator==(const BatterySession&) const = default;
};

} // namespace vantorel
