#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/analysis/BatteryLife.h"
#include "core/domain/SessionSummary.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The life page: how long a full charge lasts in each band of draw, from
// the user's own sessions on battery.
struct BatteryLifeSection {
    std::vector<SessionSummary> sessions{};
    std::optional<double> packWh{};

    // Lowest draw first; empty shows the caption with its empty text.
    std::vector<BatteryLife::Band> bands() const;

    // "Under 10 W", "10 W – 20 W", "35 W and up".
    static std::string bandTitle(const BatteryLife::Band& band, const LocaleContext& context = LocaleContext::current());
    // "14 W measured · 3 sessions".
    static std::string bandDetail(const BatteryLife::Band& band, const LocaleContext& context = LocaleContext::current());
    // The full-charge runtime.
    static std::string bandValue(const BatteryLife::Band& band, const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
