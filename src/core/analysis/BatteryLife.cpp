/*
 * Estimates how long a full charge lasts by averaging, per load band, the sessions that pass
 * plausibility checks. measurement turns one session into an average draw and a projected
 * full-charge runtime. bands puts each result into the first band that holds its draw, then
 * averages each band's sums.
 */
#include "core/analysis/BatteryLife.h"

#include <array>
#include <cmath>

namespace vantorel {

std::optional<BatteryLife::Measurement> BatteryLife::measurement(const SessionSummary& s,
                                                                 std::optional<double> packWh) {
    const double drop = s.startChargePercent - s.endChargePercent;
    // Each test is written so that a NaN fails it.
    if (!(drop >= 5) || !(s.measuredSeconds >= 600)) return std::nullopt;
    if (!(s.energyWh > 0)) return std::nullopt;
    // Average draw: 20 Wh over 7200 s is 10 W.
    const double watts = s.energyWh / (s.measuredSeconds / 3'600.0);
    if (!(watts >= 1 && watts <= 180)) return std::nullopt;
    if (packWh && *packWh > 0) {
        // With a known pack size, the energy scaled to 100% must lie between half and twice the
        // pack: 20 Wh for a 40-point drop on a 50 Wh pack gives 1.
        const double ratio = s.energyWh / drop * 100.0 / *packWh;
        if (!(ratio >= 0.5 && ratio <= 2)) return std::nullopt;
    }
    // Scales the time per point to 100 points: 7200 s over a 40-point drop gives 300 minutes.
    const double minutes = s.measuredSeconds / 60.0 / drop * 100.0;
    if (!std::isfinite(minutes)) return std::nullopt;
    return Measurement{watts, minutes};
}

std::vector<BatteryLife::Band> BatteryLife::bands(const std::vector<SessionSummary>& sessions,
                                                  std::optional<double> packWh) {
    static constexpr std::array<double, 4> edges{0, 10, 20, 35};
    std::array<Band, 4> acc{};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        acc[i].fromWatts = edges[i];
        if (i + 1 < edges.size()) acc[i].toWatts = edges[i + 1];
    }
    for (const auto& s : sessions) {
        auto m = measurement(s, packWh);
        if (!m) continue;
        for (auto& band : acc) {
            // Lower edges are inclusive, so a 10 W draw lands in the 10 to 20 band.
            if (m->watts >= band.fromWatts && (!band.toWatts || m->watts < *band.toWatts)) {
                band.measuredWatts += m->watts;
                band.fullChargeMinutes += m->fullChargeMinutes;
                band.sessions += 1;
                break;
            }
        }
    }
    std::vector<Band> out;
    for (auto& band : acc) {
        // Empty bands are dropped, and the rest now hold averages instead of sums.
        if (band.sessions == 0) continue;
        band.measuredWatts /= band.sessions;
        band.fullChargeMinutes /= band.sessions;
        out.push_back(band);
    }
    return out;
}

} // namespace vantorel
