#pragma once

#include <optional>

#include "core/domain/PowerSource.h"
#include "core/support/Instant.h"

namespace vantorel {

// Confirms the raw on-battery flag of each reading: a change to battery is
// taken at once, a change to mains only on the second mains reading in a row
// (adapters bounce while being plugged in).
struct PowerSourceGate {
    std::optional<PowerSource> source{};
    std::optional<Instant> acPendingSince{};
    std::optional<Instant> changedAt{}; // last flip between two known sources

    bool isPending() const { return acPendingSince.has_value(); }

    // Admits one reading's flag at the reading's instant; returns the
    // confirmed source after it (absent only until a first flag is seen).
    std::optional<PowerSource> admit(std::optional<bool> isOnBattery, Instant at);

    bool operator==(const PowerSourceGate&) const = default;

private:
    void markChange(PowerSource to, Instant at);
};

} // namespace vantorel
