/*
 * A point of an application's history, keyed by its time; watts and energy may each be absent.
 */
#pragma once

#include <optional>

#include "core/support/Instant.h"

namespace vantorel {

struct AppHistoryPoint {
    Instant id{};                 // the point's time
    std::optional<double> watts{};
    std::optional<double> energyWh{};

    Instant date() const { return id; }
    bool operator==(const AppHistoryPoint&) const = default;
};

} // namespace vantorel
