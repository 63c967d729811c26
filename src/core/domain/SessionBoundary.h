#pragma once

#include <optional>
#include <string_view>

#include "core/domain/EnumText.h"
#include "core/support/Instant.h"

namespace vantorel {

// Whether a new battery session began between two readings, and why.
struct SessionBoundary {
    // Why a battery session began. Stored as the case name.
    enum class Reason { reboot, adapter, sleep, staleGap };

    // One reading of the battery at one instant.
    struct Observation {
        Instant date;
        double uptime = 0; // s since boot, not counting sleep
        std::optional<double> packWh;
        std::optional<double> packMAh;
        std::optional<double> fullMAh;
        std::optional<bool> isOnBattery;
        bool operator==(const Observation&) const = default;
    };

    // Why a new battery session began between two readings, or absent when
    // the later one continues the earlier one's session.
    static std::optional<Reason> boundary(const Observation& from, const Observation& to);
};

template <>
struct EnumText<SessionBoundary::Reason> {
    static std::string_view toText(SessionBoundary::Reason r) {
        switch (r) {
        case SessionBoundary::Reason::reboot: return "reboot";
        case SessionBoundary::Reason::adapter: return "adapter";
        case SessionBoundary::Reason::sleep: return "sleep";
        case SessionBoundary::Reason::staleGap: return "staleGap";
        }
        return "reboot";
    }
    static std::optional<SessionBoundary::Reason> fromText(std::string_view text) {
        using enum SessionBoundary::Reason;
        for (auto r : {reboot, adapter, sleep, staleGap})
            if (toText(r) == text) return r;
        return std::nullopt;
    }
};

} // namespace vantorel
