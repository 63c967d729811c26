#pragma once

#include <vector>

#include "core/domain/BatterySession.h"
#include "core/domain/EnergyWindow.h"
#include "core/store/WindowList.h"
#include "core/support/Instant.h"
#include "core/viewmodel/StatsBucket.h"

namespace vantorel {

// How the current battery session is cut into the overview's time buckets.
// Pure; `now` is taken for symmetry with the session rules and not used.
struct StatsBuckets {
    // The first width of 5, 10, 15, 20, 30 minutes, 1, 2, 4, 6, 12 hours or a
    // day that cuts the span into at most twelve buckets; a day beyond that.
    static double bucketWidth(double span);

    // The windows of the newest session (all of them without sessions), in
    // timestamp order.
    static std::vector<EnergyWindow> scope(const std::vector<EnergyWindow>& windows,
                                           const std::vector<BatterySession>& sessions, Instant now);
    // The scope's windows that are usable measurements, in timestamp order.
    static std::vector<EnergyWindow> usableWindows(const std::vector<EnergyWindow>& windows,
                                                   const std::vector<BatterySession>& sessions, Instant now);
    static WindowList usableWindows(const WindowList& windows, const std::vector<BatterySession>& sessions,
                                    Instant now);

    // Buckets on a grid of whole widths since 1970 (UTC, not the local day),
    // oldest first; a bucket is kept once half its width is measured.
    static std::vector<StatsBucket> buckets(const std::vector<EnergyWindow>& windows,
                                            const std::vector<BatterySession>& sessions, Instant now);
    static std::vector<StatsBucket> buckets(const WindowList& windows, const std::vector<BatterySession>& sessions,
                                            Instant now);
};

} // namespace vantorel
