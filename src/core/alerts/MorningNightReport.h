#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/alerts/NotificationCenter.h"
#include "core/analysis/NightSummary.h"
#include "core/analysis/NightTrigger.h"
#include "core/analysis/SessionGap.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The night a morning notification tells about, and how it is worded.
struct MorningNightReport {
    struct Requester {
        std::string name;
        double seconds = 0;
        bool operator==(const Requester&) const = default;
    };
    struct Night {
        bool operator==(const Night&) const = default;
    };
    // The service whose dark wakes lasted longest, or no named one.
    using Verdict = std::variant<Requester, Night>;

    struct Report {
        SessionGap gap;
        std::optional<NightSummary> summary; // absent when the night had no dark wake
        double sleptSeconds = 0;
        Verdict verdict = Night{};

        int wakeCount() const { return summary ? summary->wakeCount : 0; }
        // Points lost over the night: only for a drained or flat night.
        std::optional<std::int64_t> lostPoints() const;
        bool operator==(const Report&) const = default;
    };

    static Report make(const NightTrigger::Reason& reason);
    static Report make(const SessionGap& gap, const std::optional<NightSummary>& summary, double sleptSeconds);

    // The notification: title, body, the night category and the night's gap
    // identity.
    static NotificationCenter::Content content(const Report& report,
                                               const LocaleContext& locale = LocaleContext::current());
};

} // namespace vantorel
