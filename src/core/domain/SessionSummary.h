#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/SessionBoundary.h"
#include "core/domain/SessionApp.h"
#include "core/domain/SessionBaselinePart.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// One battery session: a stretch on battery between charges or long gaps.
struct SessionSummary {
    static constexpr std::string_view table = "sessionSummary";

    std::string id{};                 // identifier of the start as first stamped
    Instant startedAt{};
    Instant endedAt{};
    double energyWh = 0;
    double startChargePercent = 0;    // ≤ 0: unknown
    double endChargePercent = 0;      // ≤ 0: unknown
    std::optional<std::string> topAppName{};
    std::vector<std::string> topAppPaths{};
    std::vector<SessionApp> topApps{};           // at most five, builder's order
    std::vector<double> powerProfile{};          // twelve averages in time order, W
    double baselineShare = 0;
    std::vector<SessionBaselinePart> baselineParts{};
    double measuredSeconds = 0;       // covered by windows; 0 when unknown
    std::optional<SessionBoundary::Reason> startReason{};
    double sleepSecondsBefore = 0;
    std::optional<std::string> osVersion{};

    // W: the wall span endedAt − startedAt in seconds (may be negative).
    double wallSeconds() const { return endedAt.secondsSince(startedAt); }
    double durationMinutes() const { return (measuredSeconds > 0 ? measuredSeconds : wallSeconds()) / 60.0; }
    double wallMinutes() const { return wallSeconds() / 60.0; }
    Instant shownEnd(Instant now, bool isCurrent) const;
    double shownWallMinutes(Instant now, bool isCurrent) const;
    double averageWatts() const;
    bool hasMachineShares() const { return measuredSeconds > 0 || baselineShare > 0; }
    std::optional<std::size_t> dominantAppIndex() const;
    bool appsExplainLittle() const { return baselineShare > 0.9; }
    bool isTrustworthy() const;
    double minutes(double forShare) const;
    std::optional<double> costMinutes(double forShare) const;
    std::optional<double> chargeSpentPercent() const;
    std::optional<double> pointsPerHour() const;
    // "Today", "Yesterday" or the day of startedAt.
    std::string dayLabel(Instant now, const LocaleContext& context = LocaleContext::current()) const;
    // "Today 9:05 AM–11:40 AM · 80% → 62% · mostly — Editor".
    std::string datedRecap(Instant now, const LocaleContext& context = LocaleContext::current()) const;

    bool operator==(const SessionSummary&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("startedAt", r.startedAt);
        v("endedAt", r.endedAt);
        v("energyWh", r.energyWh);
        v("startChargePercent", r.startChargePercent);
        v("endChargePercent", r.endChargePercent);
        v("topAppName", r.topAppName);
        v("topAppPaths", r.topAppPaths);
        v("topApps", r.topApps);
        v("powerProfile", r.powerProfile);
        v("baselineShare", r.baselineShare);
        v("baselineParts", r.baselineParts);
        v("measuredSeconds", r.measuredSeconds);
        v("startReason", r.startReason);
        v("sleepSecondsBefore", r.sleepSecondsBefore);
        v("osVersion", r.osVersion);
    }
};

} // namespace vantorel
