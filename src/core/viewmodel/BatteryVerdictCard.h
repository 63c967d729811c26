#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/sensors/BatteryBiography.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The two lines heading the battery tab: whether the battery is in good
// shape, worn or faulty, and how long it has run and lasts.
struct BatteryVerdictCard {
    enum class Shape { wornCapacity, wornCycles, fault, healthy };

    BatteryBiography biography{};
    Instant now{};
    // Shortest and longest full-charge runtime, already formatted.
    std::optional<std::pair<std::string, std::string>> lifeSpread{};

    // A fault outranks wear; with nothing known the battery counts as healthy.
    Shape shape() const;
    std::string headline() const;
    std::optional<std::string> detail(const LocaleContext& context = LocaleContext::current()) const;

private:
    std::optional<std::string> runningTime(const LocaleContext& context) const;
    std::optional<std::string> formDetail(const LocaleContext& context) const;
    std::optional<std::string> lifeDetail() const;
};

} // namespace vantorel
