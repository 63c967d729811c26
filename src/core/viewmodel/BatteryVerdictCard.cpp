/*
 * Classifies the battery from its biography and words the card's headline and detail. `shape`
 * tests in order: a fault, health under 80%, cycles reaching the design count, and otherwise
 * healthy. `headline` and `formDetail` both switch on that result. `detail` joins the shape
 * sentence, which needs a known running time, with the runtime spread. Either part may be missing.
 */
#include "core/viewmodel/BatteryVerdictCard.h"

#include <string>

#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

BatteryVerdictCard::Shape BatteryVerdictCard::shape() const {
    if (biography.hasFault()) return Shape::fault;
    // A health of 79.9 counts as worn; exactly 80 does not.
    if (biography.healthPercent && *biography.healthPercent < 80.0) return Shape::wornCapacity;
    const auto& cycles = biography.cycleCount;
    const auto& design = biography.designCycleCount;
    // A design count below 1 never makes the battery worn. With 1000 cycles against a design of
    // 1000, it is worn.
    if (cycles && design && *design >= 1 && *cycles >= *design) return Shape::wornCycles;
    return Shape::healthy;
}

std::string BatteryVerdictCard::headline() const {
    switch (shape()) {
    case Shape::wornCapacity:
    case Shape::wornCycles: return Strings::statsBatteryVerdictWorn();
    case Shape::fault: return Strings::statsBatteryVerdictFault();
    case Shape::healthy: break;
    }
    return Strings::statsBatteryVerdictHealthy();
}

std::optional<std::string> BatteryVerdictCard::runningTime(const LocaleContext& context) const {
    const auto months = biography.lifetimeMonths(now, context);
    if (!months) return std::nullopt;
    // Splits the total months into years and months: 29 gives 2 years 5 months.
    return Strings::statsBatteryYearsMonths(*months / 12, *months % 12);
}

std::optional<std::string> BatteryVerdictCard::formDetail(const LocaleContext& context) const {
    const auto running = runningTime(context);
    if (!running) return std::nullopt;
    switch (shape()) {
    case Shape::healthy: return Strings::statsBatteryVerdictDetailHealthy(*running);
    case Shape::fault: return Strings::statsBatteryVerdictDetailFault(*running);
    case Shape::wornCycles:
        // Returns nothing rather than dereferencing an empty optional.
        if (!biography.cycleCount || !biography.designCycleCount) return std::nullopt;
        return Strings::statsBatteryVerdictDetailWornCycles(*running, *biography.cycleCount,
                                                            *biography.designCycleCount);
    case Shape::wornCapacity:
        if (!biography.healthPercent) return std::nullopt;
        return Strings::statsBatteryVerdictDetailWornCapacity(*running,
                                                              ShareFormatter::percent(*biography.healthPercent / 100.0));
    }
    return std::nullopt;
}

std::optional<std::string> BatteryVerdictCard::lifeDetail() const {
    if (!lifeSpread) return std::nullopt;
    return Strings::statsBatteryVerdictLife(lifeSpread->first, lifeSpread->second);
}

std::optional<std::string> BatteryVerdictCard::detail(const LocaleContext& context) const {
    const auto form = formDetail(context);
    const auto life = lifeDetail();
    // Both parts are joined with one space; either alone passes through, and with neither the
    // detail is absent.
    if (form && life) return *form + " " + *life;
    if (form) return form;
    return life;
}

} // namespace vantorel
