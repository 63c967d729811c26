#pragma once

#include <optional>

#include "core/sensors/LiveBattery.h"

namespace vantorel {

// The rule's inputs at the end of a quit measurement, from one live reading.
// Shared by the passive receipts and the manual quit flow.
struct QuitReading {
    std::optional<double> postReading{}; // stored as the receipt's postWatts
    bool isOnBattery = false;
    double postWatts = 0;                // the post reading, else the pre-exit watts
    std::optional<double> remainingWh{}; // the writer's own, else the live one

    static QuitReading make(const std::optional<LiveBattery>& live, bool disturbed, double preWatts,
                            std::optional<double> remainingWh) {
        QuitReading r;
        if (live) r.postReading = live->smoothedWatts ? live->smoothedWatts : live->snapshot.dischargeRate;
        r.isOnBattery = !disturbed && live && live->snapshot.isOnBattery.value_or(false);
        r.postWatts = r.postReading.value_or(preWatts);
        r.remainingWh = remainingWh ? remainingWh : (live ? live->snapshot.remainingWh : std::nullopt);
        return r;
    }
};

} // namespace vantorel
