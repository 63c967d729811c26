/*
 * Names the window's three tabs and maps each one to a stable raw string and a localized title,
 * with fromRaw turning a raw string back into its tab.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/Strings.h"

namespace vantorel {

// The statistics window's tabs.
struct StatsTab {
    enum Case { session, history, battery };
    Case value = session;

    // The tab a freshly opened window shows.
    static StatsTab entry() { return {session}; }
    std::string rawValue() const {
        switch (value) {
        case session: return "session";
        case history: return "history";
        case battery: return "battery";
        }
        // Reached only for a value outside the three cases.
        return "session";
    }
    std::string title() const {
        switch (value) {
        case session: return Strings::statsTabSession();
        case history: return Strings::statsTabHistory();
        case battery: return Strings::statsTabBattery();
        }
        return Strings::statsTabSession();
    }
    // The tabs the picker offers, in order.
    static std::vector<StatsTab> available() { return {{session}, {history}, {battery}}; }
    // Matches by comparing with each tab's rawValue, so the match is exact: "Battery" gives
    // nullopt, as does any unknown string.
    static std::optional<StatsTab> fromRaw(std::string_view raw) {
        for (auto c : {session, history, battery})
            if (StatsTab{c}.rawValue() == raw) return StatsTab{c};
        return std::nullopt;
    }

    friend bool operator==(StatsTab, StatsTab) = default;
};

} // namespace vantorel
