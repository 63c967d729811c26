#pragma once

#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/support/Instant.h"

namespace vantorel {

// The unbroken run of windows that reaches up to the present.
struct WindowRibbon {
    // Oldest first; empty when the newest window ended more than maxGap ago.
    // A gap of more than maxGap between two windows cuts the run.
    static std::vector<EnergyWindow> endingNow(const std::vector<EnergyWindow>& windows, Instant now, double maxGap);
};

} // namespace vantorel
