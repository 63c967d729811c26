#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/Instant.h"

namespace vantorel {

// The period the statistics window totals: the last 7 days, 30 days or all time.
struct StatsPeriod {
    enum Case { week, month, allTime };
    Case value = week;

    static const std::array<StatsPeriod, 3>& allCases();
    // "week", "month", "allTime"; any other text gives no period.
    static std::optional<StatsPeriod> fromRaw(std::string_view raw);
    std::string rawValue() const;
    std::string id() const { return rawValue(); }

    // 7, 30, or absent for all time.
    std::optional<int> days() const;
    // now − days × 86,400 s; absent for all time.
    std::optional<Instant> start(Instant now) const;
    // What the totals are divided by, given when recorded history begins.
    int days(std::optional<Instant> since, Instant now) const;
    std::string title() const;

    friend bool operator==(StatsPeriod, StatsPeriod) = default;
    friend auto operator<=>(StatsPeriod, StatsPeriod) = default;
};

} // namespace vantorel
