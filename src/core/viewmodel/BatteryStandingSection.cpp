/*
 * Builds the standing page's comparison from the biography's system health and cycle count, and
 * derives the row text, the sample-size text and the shown percent from it. Each accessor
 * recomputes the comparison.
 */
#include "core/viewmodel/BatteryStandingSection.h"

#include <limits>

#include "core/support/CheckedRound.h"
#include "core/text/Strings.h"

namespace vantorel {

std::optional<WearComparison> BatteryStandingSection::comparison() const {
    const auto health = biography.systemHealthPercent();
    if (!health || !biography.cycleCount) return std::nullopt;
    // An empty result from the checked rounding ends the comparison instead of forcing an
    // out-of-range value into an int.
    const auto rounded = checkedRound<int>(*health);
    const auto cycles = *biography.cycleCount;
    // The cycle count must be non-negative and fit an int before the narrowing cast below.
    if (!rounded || cycles < 0 || cycles > std::numeric_limits<int>::max()) return std::nullopt;
    // make may itself return no comparison, which passes straight through.
    return WearComparison::make(*rounded, static_cast<int>(cycles));
}

std::optional<std::string> BatteryStandingSection::rowValue() const {
    const auto c = comparison();
    if (!c) return std::nullopt;
    return c->rowValue();
}

std::optional<std::string> BatteryStandingSection::denominator() const {
    const auto c = comparison();
    if (!c) return std::nullopt;
    // The denominator text is built from the count carried by the comparison.
    return Strings::statsBatteryStandingDenominator(c->count);
}

std::optional<std::string> BatteryStandingSection::yours() const {
    const auto c = comparison();
    if (!c) return std::nullopt;
    return WearComparison::percent(c->healthPercent);
}

} // namespace vantorel
