#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/design/DSBarChart.h"
#include "core/design/DSValueRole.h"
#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The page of one session: its header, power profile and where the charge
// went, with each share's cost in minutes.
struct SessionPage {
    struct BaselineRow {
        std::string title{};
        std::string symbol{};
        double share = 0;
        bool operator==(const BaselineRow&) const = default;
    };

    struct CompositionRow {
        std::optional<std::string> iconPath{}; // an application
        std::string symbol{};                  // a baseline part
        std::string title{};
        double share = 0;
        std::optional<std::string> cost{};
        DSValueRole role = DSValueRole::answer;
        bool operator==(const CompositionRow&) const = default;
    };

    static std::string dayLabel(const SessionSummary& session, bool isCurrent, Instant now,
                                const LocaleContext& context = LocaleContext::current());
    static std::string timeLine(const SessionSummary& session, bool isCurrent, Instant now,
                                const LocaleContext& context = LocaleContext::current());
    static double peakWatts(const SessionSummary& session);
    // One bar per step at its time position; a value of 0 or below is an
    // empty column that keeps its place.
    static std::vector<DSBarChart::Bar> profileBars(const SessionSummary& session);
    static std::optional<double> averageFraction(const SessionSummary& session);
    // The compact profile chart, absent when there are no bars to draw.
    static std::optional<DSBarChart> chart(const SessionSummary& session,
                                           const LocaleContext& context = LocaleContext::current());
    static std::vector<BaselineRow> baselineRows(const SessionSummary& session);
    static std::optional<std::string> cost(const SessionSummary& session, double share,
                                           const LocaleContext& context = LocaleContext::current());
    // Top applications, then baseline rows; the dominant application leads.
    static std::vector<CompositionRow> composition(const SessionSummary& session,
                                                   const LocaleContext& context = LocaleContext::current());
    static std::string columnCaption(const SessionSummary& session);
};

} // namespace vantorel
