#pragma once

#include <variant>

#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/SessionSummary.h"

namespace vantorel {

// The charging screen's hero card.
struct ChargingHero {
    // Plugged in but draining, and one running application explains the deficit.
    struct DeficitHero {
        ACPowerBreakdown measured{};
        ACPowerBreakdown::Row hero{};
        bool operator==(const DeficitHero&) const = default;
    };
    // Plugged in but draining by about `watts`, with no application to blame.
    struct DeficitUnknown {
        double watts = 0;
        bool operator==(const DeficitUnknown&) const = default;
    };
    // The last battery session, shown as a receipt.
    struct Receipt {
        SessionSummary session{};
        bool operator==(const Receipt&) const = default;
    };
    // Plugged in but draining, and the adapter reports no delivered power.
    struct NoInflow {
        bool operator==(const NoInflow&) const = default;
    };
    struct Care {
        bool operator==(const Care&) const = default;
    };

    std::variant<DeficitHero, DeficitUnknown, Receipt, NoInflow, Care> value{Care{}};

    bool operator==(const ChargingHero&) const = default;
};

} // namespace vantorel
