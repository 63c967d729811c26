#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantorel {

// Sent verbatim as a parameter value: why the machine reports no battery.
enum class NoBatteryReason { desktop, noData };

inline constexpr std::array<NoBatteryReason, 2> allNoBatteryReasons{
    NoBatteryReason::desktop, NoBatteryReason::noData};

constexpr std::string_view rawValue(NoBatteryReason value) {
    switch (value) {
    case NoBatteryReason::desktop: return "desktop";
    case NoBatteryReason::noData: return "noData";
    }
    return "";
}

// Only the exact raw values name a case.
constexpr std::optional<NoBatteryReason> noBatteryReasonFromRaw(std::string_view raw) {
    for (auto value : allNoBatteryReasons)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

} // namespace vantorel
