#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/SessionBoundary.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/GroupHistoricalImpact.h"
#include "core/domain/SessionApp.h"
#include "core/domain/SessionSummary.h"
#include "core/pipeline/EnergyAggregationServiceProtocol.h"
#include "core/support/Instant.h"

namespace vantorel {

// The stored summary of each battery session, computed from energy windows.
// Pure: the caller hands in the windows, the aggregation and the time.
struct SessionSummaryBuilder {
    // How a session began, told from the window before it and its first one.
    struct Origin {
        std::optional<SessionBoundary::Reason> reason;
        double sleptSeconds = 0;
        bool operator==(const Origin&) const = default;
    };

    // One summary per battery session in the windows, newest first. The anchor
    // is a window from before the handed-in ones (the last one stored before
    // the session being summarised). Sessions whose starts share one
    // identifier are summarised as one, so no key is written twice.
    static std::vector<SessionSummary> summaries(const std::vector<EnergyWindow>& windows,
                                                 const std::optional<EnergyWindow>& anchor,
                                                 const EnergyAggregationServiceProtocol& aggregation, Instant now,
                                                 const std::optional<std::string>& osVersion);

    // What the ranked application groups leave unexplained, 0…1; 0 without groups.
    static double baselineShare(const std::vector<GroupHistoricalImpact>& ranked);
    // The share (0…1) of the first group with this key; 0 when none has it.
    static double share(std::string_view of, const std::vector<GroupHistoricalImpact>& in);
    // The reason and the time slept between the end of `before` and the start
    // of `of`; no reason and 0 s when either is missing (null) or has no uptime.
    static Origin origin(const EnergyWindow* before, const EnergyWindow* of);
    // At most five top applications with a share above 0.
    static std::vector<SessionApp> composition(const std::vector<GroupHistoricalImpact>& ranked);
    // Twelve average-watt slices of the sorted windows' span; empty when there is no span.
    static std::vector<double> profile(const std::vector<EnergyWindow>& windows);
};

} // namespace vantorel
