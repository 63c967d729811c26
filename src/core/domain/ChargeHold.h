#pragma once

#include <optional>

#include "core/domain/ChargerReport.h"

namespace vantorel {

// The one charge hold the system can report: charging held at a limit the
// system sets.
enum class ChargeHold { systemLimit };

// The hold the charger codes report; only on mains, and the "no hold" bit
// wins over the two limit bits.
inline std::optional<ChargeHold> decodeChargeHold(const std::optional<ChargerReport>& report, bool isOnAC) {
    if (!isOnAC || !report) return std::nullopt;
    if (report->has(ChargerReport::Bit::noHold)) return std::nullopt;
    if (report->has(ChargerReport::Bit::heldAtLimit) || report->inhibits(ChargerReport::Bit::inhibitedAtLimit))
        return ChargeHold::systemLimit;
    return std::nullopt;
}

} // namespace vantorel
