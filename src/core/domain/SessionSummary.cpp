#include "core/domain/SessionSummary.h"

#include <algorithm>
#include <cmath>

#include "core/design/ClockFormatter.h"
#include "core/support/PropertyValue.h"
#include "core/text/Strings.h"

namespace vantorel {

Instant SessionSummary::shownEnd(Instant now, bool isCurrent) const {
    if (!isCurrent) return endedAt;
    return now >= endedAt ? now : endedAt;
}

double SessionSummary::shownWallMinutes(Instant now, bool isCurrent) const {
    const double m = shownEnd(now, isCurrent).secondsSince(startedAt) / 60.0;
    return (std::isnan(m) || m < 0) ? 0.0 : m;
}

double SessionSummary::averageWatts() const {
    const double hours = durationMinutes() / 60.0;
    return hours > 0 ? energyWh / hours : 0.0;
}

std::optional<std::size_t> SessionSummary::dominantAppIndex() const {
    if (!hasMachineShares()) return std::nullopt;
    for (std::size_t i = 0; i < topApps.size(); ++i)
        if (topApps[i].share > 0.5) return i;
    return std::nullopt;
}

bool SessionSummary::isTrustworthy() const {
    if (!(energyWh > 0)) return false;
    const double wall = wallSeconds();
    if (measuredSeconds > 0 && wall > 0 && measuredSeconds / wall < 0.5) return false;
    const double hours = (measuredSeconds > 0 ? measuredSeconds : wall) / 3600.0;
    if (!(hours > 0)) return false;
    return energyWh / hours <= 60.0; // NaN compares false
}

double SessionSummary::minutes(double forShare) const {
    return durationMinutes() * std::clamp(forShare, 0.0, 1.0);
}

std::optional<double> SessionSummary::costMinutes(double forShare) const {
    if (!(measuredSeconds > 0)) return std::nullopt;
    const double share = std::isnan(forShare) ? 0.0 : std::clamp(forShare, 0.0, 1.0);
    const double m = measuredSeconds / 60.0 * share;
    if (!(m > 0)) return std::nullopt;
    return m;
}

std::optional<double> SessionSummary::chargeSpentPercent() const {
    if (startChargePercent > 0 && endChargePercent > 0 && endChargePercent < startChargePercent)
        return startChargePercent - endChargePercent;
    return std::nullopt;
}

std::optional<double> SessionSummary::pointsPerHour() const {
    const auto spent = chargeSpentPercent();
    if (!spent) return std::nullopt;
    const double hours = wallSeconds() / 3600.0;
    if (!(hours > 0)) return std::nullopt;
    return *spent / hours;
}

std::string SessionSummary::dayLabel(Instant now, const LocaleContext& context) const {
    return ClockFormatter::day(startedAt, now, context);
}

std::string SessionSummary::datedRecap(Instant now, const LocaleContext& context) const {
    std::string line = dayLabel(now, context) + " " + ClockFormatter::time(startedAt, context) + "\u2013" +
                       ClockFormatter::time(endedAt, context);
    if (startChargePercent > 0 && endChargePercent > 0 && startChargePercent > endChargePercent) {
        // Halves away from zero; a charge no integer can hold leaves the part out.
        const auto start = checkedInteger(std::round(startChargePercent));
        const auto end = checkedInteger(std::round(endChargePercent));
        if (start && end) line += " \u00B7 " + Strings::statsSessionChargeDrop(*start, *end);
    }
    const std::optional<std::string> top = topApps.empty() ? topAppName : std::optional(topApps.front().name);
    if (top) line += " \u00B7 " + Strings::statsSessionTop(*top);
    return line;
}

} // namespace vantorel
