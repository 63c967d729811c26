#pragma once

#include "core/analysis/NightSummary.h"
#include "core/analysis/SessionGap.h"

namespace vantorel {

// A night opened in the statistics window: the gap between two sessions and
// the summary of its wakes.
struct SelectedNight {
    SessionGap gap;
    NightSummary summary;

    bool operator==(const SelectedNight&) const = default;
};

} // namespace vantorel
