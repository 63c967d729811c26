/*
 * Converts each session start reason to its stored case name and back through an EnumText
 * specialization.
 */
#pragma once

#include <optional>
#include <string_view>

#include "core/domain/EnumText.h"

namespace vantorel {

struct SessionBoundary {
    // Why a battery session began. Stored as the case name.
    enum class Reason { reboot, adapter, sleep, staleGap };
};

template <>
struct EnumText<SessionBoundary::Reason> {
    // The return after the switch is reached only for a value outside the four enumerators, which
    // is then written as reboot.
    static std::string_view toText(SessionBoundary::Reason r) {
        switch (r) {
        case SessionBoundary::Reason::reboot: return "reboot";
        case SessionBoundary::Reason::adapter: return "adapter";
        case SessionBoundary::Reason::sleep: return "sleep";
        case SessionBoundary::Reason::staleGap: return "staleGap";
        }
        return "reboot";
    }
    // Matching is exact and case-sensitive. Text that is not one of the four names gives nullopt.
    static std::optional<SessionBoundary::Reason> fromText(std::string_view text) {
        using enum SessionBoundary::Reason;
        for (auto r : {reboot, adapter, sleep, staleGap})
            if (toText(r) == text) return r;
        return std::nullopt;
    }
};

} // namespace vantorel
