/*
 * Names the reasons the energy counters are missing as wire strings, parses those strings back,
 * and maps the power provider's unavailable reasons onto them one for one.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/sensors/ManagedPowerProvider.h"

namespace vantorel {

// Sent verbatim as a parameter value: why the energy counters are unavailable.
enum class CountersMissingReason { library, group, subscription, layout, mismatch };

// Lists each case once. The parser walks this list, so a new case must be added here as well as to
// the switch.
inline constexpr std::array<CountersMissingReason, 5> allCountersMissingReasons{
    CountersMissingReason::library, CountersMissingReason::group, CountersMissingReason::subscription, CountersMissingReason::layout, CountersMissingReason::mismatch};

constexpr std::string_view rawValue(CountersMissingReason value) {
    switch (value) {
    case CountersMissingReason::library: return "library";
    case CountersMissingReason::group: return "group";
    case CountersMissingReason::subscription: return "subscription";
    case CountersMissingReason::layout: return "layout";
    case CountersMissingReason::mismatch: return "mismatch";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// Only the exact raw values name a case.
constexpr std::optional<CountersMissingReason> countersMissingReasonFromRaw(std::string_view raw) {
    for (auto value : allCountersMissingReasons)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

// One to one by name.
constexpr CountersMissingReason analyticsReason(ManagedPowerProvider::Unavailable reason) {
    // Each case must stay paired with its same-named enumerator, and a new provider reason needs a
    // case here.
    switch (reason) {
    case ManagedPowerProvider::Unavailable::library: return CountersMissingReason::library;
    case ManagedPowerProvider::Unavailable::group: return CountersMissingReason::group;
    case ManagedPowerProvider::Unavailable::subscription: return CountersMissingReason::subscription;
    case ManagedPowerProvider::Unavailable::layout: return CountersMissingReason::layout;
    case ManagedPowerProvider::Unavailable::mismatch: return CountersMissingReason::mismatch;
    }
    // A value outside the provider's enumerators falls back to library.
    return CountersMissingReason::library;
}

} // namespace vantorel
