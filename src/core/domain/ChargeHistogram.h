#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/support/Base64.h"

namespace vantorel {

// Hours the battery spent in each of four charge-level bands, lowest first.
struct ChargeHistogram {
    std::vector<std::int64_t> bandHours{};

    // The controller's 112-byte blob (28 little-endian u32 counters, four runs
    // of seven), accepted only when the band total is within 1 % of the
    // operating hours.
    static std::optional<ChargeHistogram> from(const std::optional<Bytes>& blob,
                                               std::optional<std::int64_t> totalOperatingHours);

    // Share of all band hours spent in the top band; 0 without hours.
    double topBandShare() const;

    bool operator==(const ChargeHistogram&) const = default;
};

} // namespace vantorel
