#include "core/analysis/BatteryWear.h"

#include <algorithm>

#include "core/support/CheckedRound.h"

namespace vantorel {

namespace {

constexpr double monthSeconds = 2'592'000;

// Seconds from the earliest to the latest measurement; absent for no samples.
std::optional<double> spanSeconds(const std::vector<BatteryHealthSample>& samples) {
    if (samples.empty()) return std::nullopt;
    auto [lo, hi] = std::minmax_element(samples.begin(), samples.end(), [](const auto& a, const auto& b) {
        return a.measuredAt < b.measuredAt;
    });
    return hi->measuredAt.secondsSince(lo->measuredAt);
}

} // namespace

double BatteryWear::displayedPercent(const BatteryHealthSample& sample,
                                     const std::optional<BatteryHealthSample>& previous) {
    return clamped(sample, previous).healthPercent;
}

std::int64_t BatteryWear::monthsSpanned(const std::vector<BatteryHealthSample>& samples) {
    auto span = spanSeconds(samples);
    if (!span) return 0;
    // Any span of two millisecond instants fits in 64 bits of months.
    return checkedRound<std::int64_t>(*span / monthSeconds).value_or(0);
}

bool BatteryWear::spansEnoughForTrend(const std::vector<BatteryHealthSample>& samples, double minimumMonths) {
    auto span = spanSeconds(samples);
    return span && minimumMonths <= *span / monthSeconds;
}

} // namespace vantorel
