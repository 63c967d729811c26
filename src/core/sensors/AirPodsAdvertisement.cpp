/*
 * Turns the manufacturer bytes of an earbud advertisement into a model number, two pod levels, a
 * case level and three charging flags. fromManufacturerData checks the length and a four-byte
 * prefix, then sends each level byte through level; the pods first pick their coarse figure from
 * the two nibbles of byte 8 through levelCoarseNibbles. A level survives only when its low seven
 * bits give 1 to 100 within 10 of ten times the coarse figure; bit 7 of that byte is the charging
 * flag.
 */
#include "core/sensors/AirPodsAdvertisement.h"

#include <algorithm>
#include <cstdlib>

namespace vantorel {

namespace {
constexpr std::size_t kMinimumLength = 17;
constexpr std::uint8_t kPrefix[4] = {0x4C, 0x00, 0x07, 0x19};
} // namespace

std::optional<AirPodsAdvertisement> AirPodsAdvertisement::fromManufacturerData(std::span<const std::uint8_t> d) {
    // Every offset read below is under 17: one length check covers them all.
    if (d.size() < kMinimumLength) return std::nullopt;
    if (!std::equal(std::begin(kPrefix), std::end(kPrefix), d.begin())) return std::nullopt;
    AirPodsAdvertisement a;
    a.model = static_cast<std::uint16_t>(d[5] + 256 * d[6]);
    a.podA = levelCoarseNibbles(d[14], d[8]);
    a.podB = levelCoarseNibbles(d[15], d[8]);
    a.caseLevel = level(d[16], d[9] & 0x0F);
    a.podACharging = isCharging(d[14]);
    a.podBCharging = isCharging(d[15]);
    a.caseCharging = isCharging(d[16]);
    return a;
}

std::optional<std::int64_t> AirPodsAdvertisement::level(std::uint8_t raw, int coarse) {
    if (raw == 0x00 || raw == 0xFF) return std::nullopt;
    const int percent = raw & 0x7F;
    if (percent < 1 || percent > 100) return std::nullopt;
    if (coarse >= 11) return percent;
    // Coarse 5 keeps 45 (off by 5); coarse 8 rejects 50 (off by 30).
    if (std::abs(percent - 10 * coarse) <= 10) return percent;
    return std::nullopt;
}

std::optional<std::int64_t> AirPodsAdvertisement::levelCoarseNibbles(std::uint8_t raw, std::uint8_t nibbles) {
    int candidates[2] = {0, 0};
    int count = 0;
    if (nibbles < 0xB0) candidates[count++] = nibbles >> 4;
    if ((nibbles & 0x0F) <= 10) candidates[count++] = nibbles & 0x0F;
    int coarse = 15;
    // With nibbles 0x35 and raw 45 the candidates are 3 and 5; 5 is nearer (5 off against 15), so
    // coarse becomes 5. No usable nibble leaves coarse at 15, which skips the check in level.
    if (count > 0) {
        const int percent = raw & 0x7F;
        coarse = candidates[0];
        // Strictly nearer only: on a tie the high nibble stays.
        for (int i = 1; i < count; ++i)
            if (std::abs(percent - 10 * candidates[i]) < std::abs(percent - 10 * coarse)) coarse = candidates[i];
    }
    return level(raw, coarse);
}

// 0xFF marks a missing reading, so its set high bit is not taken as charging.
bool AirPodsAdvertisement::isCharging(std::uint8_t raw) { return raw != 0xFF && (raw & 0x80) != 0; }

std::optional<std::int64_t> AirPodsAdvertisement::lowestPodLevel() const {
    if (podA && podB) return std::min(*podA, *podB);
    return podA ? podA : podB;
}

bool AirPodsAdvertisement::podsCharging() const { return (podA && podACharging) || (podB && podBCharging); }

} // namespace vantorel
