#pragma once

#include <optional>
#include <vector>

#include "core/domain/SessionSummary.h"

namespace vantorel {

// How long a full charge lasts, per band of average load.
struct BatteryLife {
    struct Band {
        double fromWatts = 0;               // inclusive
        std::optional<double> toWatts;      // exclusive; absent for the top band
        double measuredWatts = 0;
        double fullChargeMinutes = 0;
        int sessions = 0;
        double id() const { return fromWatts; }
        bool operator==(const Band&) const = default;
    };

    // The non-empty bands of 0-10, 10-20, 20-35 and 35+ W, lowest first.
    static std::vector<Band> bands(const std::vector<SessionSummary>& sessions, std::optional<double> packWh);

private:
    struct Measurement {
        double watts = 0;
        double fullChargeMinutes = 0;
    };
    static std::optional<Measurement> measurement(const SessionSummary& session, std::optional<double> packWh);
};

} // namespace vantorel
