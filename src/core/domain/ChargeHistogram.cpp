/*
 * Decodes the controller's charge-level histogram blob into four band totals and rejects it unless
 * those totals agree with the reported operating hours. topBandShare then gives the fraction of
 * the counted hours spent in the last band.
 */
#include "core/domain/ChargeHistogram.h"

namespace vantorel {

std::optional<ChargeHistogram> ChargeHistogram::from(const std::optional<Bytes>& blob,
                                                     std::optional<std::int64_t> totalOperatingHours) {
    // 28 counters in runs of 7 give 4 bands, so the blob must be exactly 112 bytes. Missing or
    // non-positive hours reject it outright.
    constexpr std::size_t counters = 28, perBand = 7, blobSize = counters * 4;
    if (!blob || blob->size() != blobSize || !totalOperatingHours || *totalOperatingHours <= 0) return std::nullopt;

    ChargeHistogram h;
    std::uint64_t total = 0;
    for (std::size_t band = 0; band < counters / perBand; ++band) {
        std::uint64_t sum = 0; // at most 7 × (2^32 − 1): no overflow in 64 bits
        for (std::size_t k = 0; k < perBand; ++k) {
            // Counter index is band×7+k at four bytes each, assembled little-endian. For example,
            // band 1, k 2 starts at byte 36.
            const std::size_t at = (band * perBand + k) * 4;
            const auto& b = *blob;
            sum += static_cast<std::uint64_t>(b[at]) | static_cast<std::uint64_t>(b[at + 1]) << 8 |
                   static_cast<std::uint64_t>(b[at + 2]) << 16 | static_cast<std::uint64_t>(b[at + 3]) << 24;
        }
        h.bandHours.push_back(static_cast<std::int64_t>(sum));
        total += sum;
    }
    // An all-zero histogram is rejected before the tolerance check.
    if (total == 0) return std::nullopt;
    // |total − hours| ÷ hours ≤ 0.01, in integers: the limit itself passes.
    const auto hours = static_cast<std::uint64_t>(*totalOperatingHours);
    const std::uint64_t diff = total > hours ? total - hours : hours - total;
    // Integer division rounds the limit down. With 1000 hours, totals from 990 to 1010 pass. Under
    // 100 hours the limit is 0, so only an exact match passes.
    if (diff > hours / 100) return std::nullopt;
    return h;
}

double ChargeHistogram::topBandShare() const {
    double total = 0;
    for (auto h : bandHours) total += static_cast<double>(h);
    // Testing after the sum covers both an empty vector and all-zero bands.
    if (bandHours.empty() || !(total > 0)) return 0;
    return static_cast<double>(bandHours.back()) / total;
}

} // namespace vantorel
