#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/domain/HistoricalImpact.h"

namespace vantorel {

// One process of an application group over a period of stored windows.
struct ProcessHistoricalImpact {
    std::string name{};
    double consumedWh = 0;
    double consumedPct = 0;            // percent 0–100
    double appEnergyPct = 0;
    double equivalentMinutes = 0;
    std::optional<double> savedMinutes{};
    std::optional<double> savedMinutesHigh{};
    std::optional<double> impactMinutes{};
    double periodMinutes = 0;
    bool isActive = false;             // active in the recent part of the period
    double watts = 0;
    double wattsLow = 0;
    std::optional<double> stretchLow{};
    std::optional<double> stretchHigh{};
    std::int32_t pid = 0;
    std::string path{};

    bool operator==(const ProcessHistoricalImpact&) const = default;
};

static_assert(HistoricalImpact<ProcessHistoricalImpact>);

} // namespace vantorel
