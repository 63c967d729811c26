#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>

namespace vantorel {

// How far back the popover's consumption list looks: 30 minutes, one hour or
// four hours. Identity, order and hashing follow the minutes.
struct HistoryPeriod {
    enum Case : int { thirtyMinutes = 30, oneHour = 60, fourHours = 240 };
    Case value = thirtyMinutes;

    constexpr HistoryPeriod() = default;
    constexpr HistoryPeriod(Case c) : value(c) {} // NOLINT: a case is a period

    // The longest interval, in seconds: what one read of the store covers.
    static constexpr double maxInterval = 14400;

    static constexpr std::array<HistoryPeriod, 3> allCases() { return {thirtyMinutes, oneHour, fourHours}; }
    // Exactly 30, 60 and 240 make a period.
    static constexpr std::optional<HistoryPeriod> fromRaw(int minutes) {
        for (const auto p : allCases())
            if (p.rawValue() == minutes) return p;
        return std::nullopt;
    }

    constexpr int rawValue() const { return value; }
    constexpr int id() const { return rawValue(); }
    // Seconds.
    constexpr double interval() const { return rawValue() * 60.0; }

    friend constexpr bool operator==(HistoryPeriod, HistoryPeriod) = default;
    friend constexpr auto operator<=>(HistoryPeriod a, HistoryPeriod b) { return a.rawValue() <=> b.rawValue(); }
};

} // namespace vantorel

template <>
struct std::hash<vantorel::HistoryPeriod> {
    std::size_t operator()(vantorel::HistoryPeriod p) const noexcept { return std::hash<int>{}(p.rawValue()); }
};
