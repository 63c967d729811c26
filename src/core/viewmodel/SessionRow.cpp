/*
 * Builds the history-journal row of one session from its SessionSummary: day label, time span,
 * leading applications, charge fall or energy used, and a metric line. content calls dayLabel,
 * chargeDrop and metricLine and fills in the rest itself, measuring a running session up to now.
 */
#include "core/viewmodel/SessionRow.h"

#include <algorithm>

#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/RoundedText.h"

namespace vantorel {

SessionRow::Content SessionRow::content(const SessionSummary& s, bool isCurrent, Instant now,
                                        const LocaleContext& context) {
    Content c;
    c.dayLabel = dayLabel(s, isCurrent, now, context);
    c.showsRunningBadge = isCurrent;
    const auto d = ClockFormatter::duration(s.shownWallMinutes(now, isCurrent), context);
    const auto start = ClockFormatter::time(s.startedAt, context);
    c.timeLine = isCurrent ? Strings::statsSessionSince(start, d)
                           : Strings::statsSessionRange(start, ClockFormatter::time(s.endedAt, context), d);
    // A running session with no top apps shows the collecting line and cannot be opened; every
    // other row stays openable.
    if (isCurrent && s.topApps.empty()) {
        c.collectingLine = Strings::statsSessionCollecting();
        c.canOpen = false;
    } else if (!s.topAppPaths.empty() || s.topAppName) {
        // At most three icon paths are kept, fewer when fewer exist.
        const auto count = std::min<std::size_t>(3, s.topAppPaths.size());
        c.iconPaths.assign(s.topAppPaths.begin(), s.topAppPaths.begin() + static_cast<std::ptrdiff_t>(count));
        if (s.topAppName) c.topLine = Strings::statsSessionTop(*s.topAppName);
    }
    c.chargeDrop = chargeDrop(s, context);
    c.metricLine = metricLine(s, context);
    return c;
}

std::string SessionRow::dayLabel(const SessionSummary& s, bool isCurrent, Instant now, const LocaleContext& context) {
    if (isCurrent) return Strings::statsSessionNow();
    return ClockFormatter::day(s.startedAt, now, context);
}

std::optional<std::string> SessionRow::chargeDrop(const SessionSummary& s, const LocaleContext& context) {
    // The charge fall is used whenever a spent percentage exists. Its two percents are rounded,
    // and if either has no whole value the text becomes "—".
    if (s.chargeSpentPercent())
        return RoundedText::of(s.startChargePercent, s.endChargePercent,
                               [](std::int64_t a, std::int64_t b) { return Strings::statsSessionChargeDrop(a, b); });
    if (s.energyWh > 0)
        return Strings::statsSessionEnergyOnly(PowerFormatter::decimal(s.energyWh, context) + "\u2009" +
                                               Strings::unitsWattHoursSymbol());
    return std::nullopt;
}

std::string SessionRow::metricLine(const SessionSummary& s, const LocaleContext& context) {
    if (s.isTrustworthy()) {
        const auto avg = Strings::statsSessionAvg(PowerFormatter::watts(s.averageWatts(), context));
        // When the session has a rate, the rate leads and is joined to the average by a middle
        // dot.
        if (const auto rate = s.pointsPerHour())
            return Strings::statsSessionRate(ShareFormatter::rate(*rate, context)) + " \u00B7 " + avg;
        return avg;
    }
    const double measured = s.measuredSeconds / 60.0;
    const double wall = s.wallMinutes();
    // A session that is not trustworthy shows how much of its span was measured when both amounts
    // are positive. Otherwise the average reads "—".
    if (measured > 0 && wall > 0)
        return Strings::statsSessionPartlyMeasured(ClockFormatter::spent(measured, context),
                                                   ClockFormatter::spent(wall, context));
    return Strings::statsSessionAvg(RoundedText::noValue);
}

} // namespace vantorel
