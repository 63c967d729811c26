/*
 * Names the three statistics periods and converts them to and from their stored raw text and
 * display titles. It also derives the period's start instant and the day count the totals are
 * divided by.
 */
#include "core/analysis/StatsPeriod.h"

#include <algorithm>

#include "core/support/CheckedRound.h"
#include "core/text/Strings.h"

namespace vantorel {

const std::array<StatsPeriod, 3>& StatsPeriod::allCases() {
    static const std::array<StatsPeriod, 3> cases{StatsPeriod{week}, StatsPeriod{month}, StatsPeriod{allTime}};
    return cases;
}

std::optional<StatsPeriod> StatsPeriod::fromRaw(std::string_view raw) {
    for (auto p : allCases())
        if (p.rawValue() == raw) return p;
    return std::nullopt;
}

std::string StatsPeriod::rawValue() const {
    switch (value) {
    case week: return "week";
    case month: return "month";
    case allTime: return "allTime";
    }
    return "week";
}

std::optional<int> StatsPeriod::days() const {
    switch (value) {
    case week: return 7;
    case month: return 30;
    case allTime: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Instant> StatsPeriod::start(Instant now) const {
    auto d = days();
    if (!d) return std::nullopt;
    // The multiply runs in 64 bits because 30 days is 2,592,000,000 ms, beyond a 32-bit int.
    return now.addingMillis(-static_cast<std::int64_t>(*d) * 86'400'000);
}

// Examples: a week with history since 2.4 days ago gives 2. Since 0.3 days ago rounds to 0 and is
// raised to 1. A month with 45 days of history is capped at 30. All time with 100 days gives 100.
// value_or(1) matters to all time only on the early returns.
int StatsPeriod::days(std::optional<Instant> since, Instant now) const {
    const int whole = days().value_or(1);
    if (!since || !(now.secondsSince(*since) > 0)) return whole;
    auto span = checkedRound<int>(now.secondsSince(*since) / 86'400.0);
    // A rounding that yields no value falls back to the whole period.
    if (!span) return whole;
    const int atLeastOne = std::max(*span, 1);
    return value == allTime ? atLeastOne : std::min(atLeastOne, whole);
}

std::string StatsPeriod::title() const {
    switch (value) {
    case week: return Strings::statsPeriodWeek();
    case month: return Strings::statsPeriodMonth();
    case allTime: return Strings::statsPeriodAllTime();
    }
    return Strings::statsPeriodWeek();
}

} // namespace vantorel
