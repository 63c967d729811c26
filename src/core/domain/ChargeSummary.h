#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/Instant.h"

namespace vantorel {

// One stretch on mains power.
struct ChargeSummary {
    static constexpr std::string_view table = "chargeSummary";

    std::string id{};                 // identifier of the instant it was opened
    Instant startedAt{};
    Instant endedAt{};                // last update
    double startChargePercent = 0;
    double endChargePercent = 0;
    std::optional<std::int64_t> adapterWatts{};
    double maxDeliveredWatts = 0;

    // Points gained, only when both charges are known and the charge rose.
    std::optional<double> chargeGainPercent() const {
        if (startChargePercent > 0 && endChargePercent > 0 && startChargePercent < endChargePercent)
            return endChargePercent - startChargePercent;
        return std::nullopt;
    }

    // The charge that explains the interval from `from` to `to`: of the
    // overlapping summaries, the one that gained most; the earliest on ties.
    static std::optional<ChargeSummary> covering(Instant from, Instant to, const std::vector<ChargeSummary>& in);

    bool operator==(const ChargeSummary&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("startedAt", r.startedAt);
        v("endedAt", r.endedAt);
        v("startChargePercent", r.startChargePercent);
        v("endChargePercent", r.endChargePercent);
        v("adapterWatts", r.adapterWatts);
        v("maxDeliveredWatts", r.maxDeliveredWatts);
    }
};

} // namespace vantorel
