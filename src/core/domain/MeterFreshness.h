#pragma once

#include <optional>

#include "core/support/Instant.h"

namespace vantorel {

// Whether a reading's gauge averages describe the current power source.
struct MeterFreshness {
    static bool describesThisSource(std::optional<Instant> measuredSince, std::optional<Instant> sourceChangedAt) {
        if (!sourceChangedAt) return true;
        if (!measuredSince) return false;
        return *measuredSince >= *sourceChangedAt;
    }
};

} // namespace vantorel
