#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/domain/BatterySnapshot.h"
#include "core/domain/EnergyWindow.h"
#include "core/support/Instant.h"

namespace vantorel {

// What one completed window measured next to the system's own time-to-empty
// estimate. Shares its window's identifier.
struct TTESample {
    static constexpr std::string_view table = "tteSample";

    std::string id{};
    Instant measuredAt{};                   // window start + covered seconds
    std::optional<Instant> sessionStartedAt{};
    std::optional<double> systemMinutes{};
    double remainingWh = 0;
    double remainingMAh = 0;
    double fullMAh = 0;
    double measuredWatts = 0;
    double chargePercent = 0;
    double measuredSeconds = 0;
    bool isMeasurementValid = false;

    static TTESample from(const EnergyWindow& window, const BatterySnapshot& battery);

    bool operator==(const TTESample&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("measuredAt", r.measuredAt);
        v("sessionStartedAt", r.sessionStartedAt);
        v("systemMinutes", r.systemMinutes);
        v("remainingWh", r.remainingWh);
        v("remainingMAh", r.remainingMAh);
        v("fullMAh", r.fullMAh);
        v("measuredWatts", r.measuredWatts);
        v("chargePercent", r.chargePercent);
        v("measuredSeconds", r.measuredSeconds);
        v("isMeasurementValid", r.isMeasurementValid);
    }
};

} // namespace vantorel
