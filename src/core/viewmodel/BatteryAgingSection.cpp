/*
 * Computes the capacity page's texts and chart from the health samples, oldest first. floorPercent
 * sets the bottom of a zoomed scale that both the bars and the scale line use. The verdict and the
 * bars depend on whether the samples span three months.
 */
#include "core/viewmodel/BatteryAgingSection.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/BatteryWear.h"
#include "core/design/ClockFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/support/CheckedRound.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

// Months the samples must span before a trend is drawn.
constexpr double kTrendMonths = 3;
// Default scale floor, kept while every sample stays above it.
constexpr int kWornPercent = 80;

} // namespace

// The newest sample's percent, converted to a fraction for the share formatter.
std::optional<std::string> BatteryAgingSection::rowValue() const {
    if (healthHistory.empty()) return std::nullopt;
    return Strings::statsBatteryValueCapacity(ShareFormatter::percent(healthHistory.back().healthPercent / 100.0));
}

bool BatteryAgingSection::showsTrend() const {
    return BatteryWear::spansEnoughForTrend(healthHistory, kTrendMonths);
}

// Checked in order: a single sample, too short a span, a drop of at least one point, else flat.
// For example, going from 95.4 to 93.6 is a drop reported as 95 and 94; a failed rounding shows 0.
std::string BatteryAgingSection::verdict() const {
    if (healthHistory.size() < 2) return Strings::statsBatteryAgingFirstPoint();
    if (!showsTrend()) return Strings::statsBatteryAgingEarly();
    const auto months = BatteryWear::monthsSpanned(healthHistory);
    const double first = healthHistory.front().healthPercent;
    const double last = healthHistory.back().healthPercent;
    if (first - last >= 1.0) {
        return Strings::statsBatteryAgingDrop(months, checkedRound<std::int64_t>(first).value_or(0),
                                              checkedRound<std::int64_t>(last).value_or(0));
    }
    return Strings::statsBatteryAgingFlat(months);
}

// Rounds the lowest sample down to a multiple of 5, going one step lower when it already sits on
// one. For example, 73 gives 70, 75 gives 70, and 82 keeps 80. The result never goes below 0.
int BatteryAgingSection::floorPercent() const {
    if (healthHistory.empty()) return kWornPercent;
    double lowest = healthHistory.front().healthPercent;
    for (const auto& s : healthHistory) lowest = std::min(lowest, s.healthPercent);
    if (!(lowest <= kWornPercent)) return kWornPercent; // also NaN
    double floor = std::floor(lowest / 5.0) * 5.0;
    if (floor == lowest) floor -= 5.0;
    return std::max(checkedRound<int>(floor, Rounding::down).value_or(0), 0);
}

// Each bar is the sample's height within floor to 100. For example, with a floor of 80 a sample of
// 90 gives 0.5. Results are clamped to 0 to 1, and NaN becomes 0.
std::vector<DSBarChart::Bar> BatteryAgingSection::bars() const {
    const double floor = floorPercent();
    std::vector<DSBarChart::Bar> out;
    out.reserve(healthHistory.size());
    for (const auto& s : healthHistory) {
        double fraction = (s.healthPercent - floor) / (100.0 - floor);
        fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
        out.push_back(DSBarChart::Bar{s.measuredAt, fraction, 0, std::nullopt});
    }
    return out;
}

std::vector<std::string> BatteryAgingSection::axisLabels(const LocaleContext& context) const {
    if (healthHistory.empty()) return {};
    std::vector<std::string> labels{ClockFormatter::monthYear(healthHistory.front().measuredAt, context)};
    if (healthHistory.size() > 1) labels.push_back(ClockFormatter::monthYear(healthHistory.back().measuredAt, context));
    return labels;
}

DSBarChart BatteryAgingSection::chart(const LocaleContext& context) const {
    DSBarChart chart;
    chart.bars = bars();
    chart.axisLabels = axisLabels(context);
    chart.height = 74;
    chart.showsLegend = false;
    chart.maxColumnWidth = 26;
    return chart;
}

// The plain scale text while the floor is the default 80, the below-80 text otherwise.
std::string BatteryAgingSection::scaleLine() const {
    const int floor = floorPercent();
    if (floor == kWornPercent) return Strings::statsBatteryAgingScale(kWornPercent);
    return Strings::statsBatteryAgingScaleBelow(floor);
}

// An explicitly set percent is preferred over the newest sample's own. It is shown only when it
// differs from the measured one by half a point or more.
std::optional<double> BatteryAgingSection::systemShown() const {
    if (healthHistory.empty()) return std::nullopt;
    const auto value = systemHealthPercent ? systemHealthPercent : healthHistory.back().systemHealthPercent;
    if (!value) return std::nullopt;
    if (std::abs(*value - healthHistory.back().healthPercent) >= 0.5) return value;
    return std::nullopt;
}

std::optional<std::string> BatteryAgingSection::systemLine() const {
    const auto shown = systemShown();
    if (!shown) return std::nullopt;
    return Strings::statsBatteryAgingSystem(ShareFormatter::percent(*shown / 100.0));
}

} // namespace vantorel
