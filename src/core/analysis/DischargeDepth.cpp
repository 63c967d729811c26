/*
 * Groups sessions by the local day each one started on and keeps each day's lowest charge reading.
 * It then averages those lows and measures their spread, so that a day can be flagged as deeper
 * than usual. byDay works on a clone of the given calendar, so the caller's calendar is not
 * touched. The std::map key keeps the days in time order.
 */
#include "core/analysis/DischargeDepth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace vantorel {
namespace {

// Local midnight of the instant's day; ICU resolves a midnight that a
// time-zone change skips to the first instant that exists.
std::optional<Instant> startOfDay(icu::Calendar& cal, Instant at) {
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(static_cast<UDate>(at.millis()), status);
    cal.set(UCAL_HOUR_OF_DAY, 0);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
    const UDate day = cal.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(day)) return std::nullopt;
    return Instant::fromMillis(static_cast<std::int64_t>(day));
}

} // namespace

std::vector<DischargeDepth::Day> DischargeDepth::byDay(const std::vector<SessionSummary>& sessions,
                                                       const icu::Calendar& calendar) {
    // If clone returns null, each session is skipped and the result is empty.
    std::unique_ptr<icu::Calendar> cal(calendar.clone());
    std::map<Instant, double> lowest;
    for (const auto& s : sessions) {
        std::optional<double> low;
        if (s.startChargePercent > 0) low = s.startChargePercent;
        // A charge of 0 or less means no reading, and the low is the smaller reading present:
        // start 80 and end 35 give 35, and start 0 and end 35 also give 35.
        if (s.endChargePercent > 0) low = low ? std::min(*low, s.endChargePercent) : s.endChargePercent;
        if (!low) continue;
        auto day = cal ? startOfDay(*cal, s.startedAt) : std::nullopt;
        if (!day) continue;
        // A new day starts at 100, so the first min takes that session's low.
        auto [it, inserted] = lowest.try_emplace(*day, 100.0);
        it->second = std::min(it->second, *low);
    }
    std::vector<Day> days;
    days.reserve(lowest.size());
    for (const auto& [date, value] : lowest) days.push_back(Day{date, value});
    return days;
}

std::optional<double> DischargeDepth::usualLowest(const std::vector<Day>& days) {
    if (days.empty()) return std::nullopt;
    double sum = 0;
    for (const auto& d : days) sum += d.lowestPercent;
    return sum / static_cast<double>(days.size());
}

double DischargeDepth::anomalyMargin(const std::vector<Day>& days) {
    // With infinity, usual minus margin is minus infinity, so isDeeperThanUsual is false for every
    // day when fewer than two days exist.
    if (days.size() < 2) return std::numeric_limits<double>::infinity();
    const double mean = *usualLowest(days);
    double squares = 0;
    for (const auto& d : days) squares += (d.lowestPercent - mean) * (d.lowestPercent - mean);
    // Lows of 30 and 50 give a mean of 40 and a deviation of 10. Lows of 40 and 44 give a
    // deviation of 2, which is raised to the 10-point floor.
    return std::max(std::sqrt(squares / static_cast<double>(days.size())), 10.0);
}

bool DischargeDepth::isDeeperThanUsual(const Day& day, double usual, double margin) {
    return day.lowestPercent < usual - margin;
}

// A low of 25 gives 0.75, and a low above 100 is clamped to 0.
double DischargeDepth::depthFraction(const Day& day) { return std::max((100.0 - day.lowestPercent) / 100.0, 0.0); }

} // namespace vantorel
