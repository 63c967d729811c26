#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vantorel {

// The battery bytes earbuds and their charging case broadcast in the
// manufacturer data of their advertisements.
struct AirPodsAdvertisement {
    std::uint16_t model = 0;
    std::optional<std::int64_t> podA;
    std::optional<std::int64_t> podB;
    std::optional<std::int64_t> caseLevel;
    bool podACharging = false;
    bool podBCharging = false;
    bool caseCharging = false;

    // Nothing when shorter than 17 bytes or not this kind of advertisement.
    static std::optional<AirPodsAdvertisement> fromManufacturerData(std::span<const std::uint8_t> data);

    // A raw level byte checked against a coarse level in tens of percent.
    static std::optional<std::int64_t> level(std::uint8_t raw, int coarse);
    // A raw level byte checked against the nearer of two coarse nibbles.
    static std::optional<std::int64_t> levelCoarseNibbles(std::uint8_t raw, std::uint8_t nibbles);
    static bool isCharging(std::uint8_t raw);

    std::optional<std::int64_t> lowestPodLevel() const;
    bool podsCharging() const;

    bool operator==(const AirPodsAdvertisement&) const = default;
};

} // namespace vantorel
