#pragma once

#include <concepts>
#include <string>

namespace vantorel {

// What a group's and a process's history over a period both offer.
template <class T>
concept HistoricalImpact = requires(const T& t) {
    { t.name } -> std::convertible_to<std::string>;
    { t.consumedWh } -> std::convertible_to<double>;
    { t.consumedPct } -> std::convertible_to<double>;
    { t.equivalentMinutes } -> std::convertible_to<double>;
    { t.periodMinutes } -> std::convertible_to<double>;
};

} // namespace vantorel
