#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// One battery session in the history journal: the day, span and length,
// the applications that drew most, the charge fall (or the energy) and the
// rate or average. The running session is measured up to now.
struct SessionRow {
    struct Content {
        std::string dayLabel{};
        bool showsRunningBadge = false;
        std::string timeLine{};
        // "collecting the first minutes…" while a running session has no apps.
        std::optional<std::string> collectingLine{};
        std::vector<std::string> iconPaths{}; // at most three
        std::optional<std::string> topLine{};
        std::optional<std::string> chargeDrop{};
        std::string metricLine{};
        bool canOpen = true;
        bool operator==(const Content&) const = default;
    };

    static Content content(const SessionSummary& session, bool isCurrent, Instant now,
                           const LocaleContext& context = LocaleContext::current());
    static std::string dayLabel(const SessionSummary& session, bool isCurrent, Instant now,
                                const LocaleContext& context = LocaleContext::current());
    // The charge fall, else the energy used; none without either.
    static std::optional<std::string> chargeDrop(const SessionSummary& session,
                                                 const LocaleContext& context = LocaleContext::current());
    static std::string metricLine(const SessionSummary& session,
                                  const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
