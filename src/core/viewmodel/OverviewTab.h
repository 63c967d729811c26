#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/design/DSValueRole.h"
#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/HeaderViewModel.h"
#include "core/viewmodel/OverviewScale.h"
#include "core/viewmodel/PeriodConsumption.h"

namespace vantorel {

// What the session tab shows: the now section and its promise, the session
// head, the application list collapsed to three rows with its "Other" row,
// the screen-and-system rows, the leader emphasis and the chart's head.
// Pure rules over the view model's values; the widget draws them.
struct OverviewTab {
    using Group = PeriodConsumption::Group;

    struct BaselineRow {
        std::string symbol{};
        std::string title{};
        double watts = 0;
        double share = 0;
        double spentMinutes = 0;
        const std::string& id() const { return title; }
        bool operator==(const BaselineRow&) const = default;
    };

    // The application list as drawn: its rows, an "Other" row summing what
    // is left out, and whether the expand link shows.
    struct AppList {
        std::vector<Group> shown{};
        bool hasTail = false;
        int hiddenCount = 0;
        double othersWatts = 0;
        bool showsExpandLink = false;
        int total = 0;
        bool operator==(const AppList&) const = default;
    };

    enum class PromiseKind { none, promise, quiet };
    enum class EnergyBlock { period, live, adapter, empty };

    static bool isOnAC(const HeaderViewModel& header);
    // The fresh breakdown while on the adapter, when the adapter delivers.
    static std::optional<ACPowerBreakdown> adapterFlow(bool onAC, const std::optional<ACPowerBreakdown>& freshBreakdown);
    // The discharge watts once a battery session has run a minute.
    static std::optional<double> liveMachineWatts(const HeaderViewModel& header);
    static bool hasNowBlock(bool onAC, const std::optional<ACPowerBreakdown>& adapterFlow,
                            const std::optional<ConsumptionViewModel>& nowModel);
    static PromiseKind promise(const HeaderViewModel& header, std::optional<double> poolStretchLow);

    static bool showsRunningSession(const std::optional<SessionSummary>& session, bool onAC,
                                    const std::optional<std::string>& runningSessionID);
    static std::string sessionTitle(const std::optional<SessionSummary>& session, bool running, Instant now,
                                    const LocaleContext& context = LocaleContext::current());
    static std::string listCaption(bool running);

    static std::vector<Group> visibleGroups(const std::vector<Group>& groups, bool showsAll);
    // Watts of what the shown rows leave out, counted as the rows display
    // them (nearest half watt, 0 below half a watt), so the rows and the
    // "Other" row add up to the total as displayed.
    static double othersFraction(const std::vector<Group>& all, const std::vector<Group>& shown);
    static AppList appList(const std::vector<Group>& groups, bool showsAll);

    static std::vector<Group> liveGroups(const ConsumptionViewModel& live);
    static std::optional<std::vector<Group>> adapterGroups(const std::optional<ACPowerBreakdown>& freshBreakdown);
    static std::vector<BaselineRow> baselineRows(const PeriodConsumption& consumption);
    // The row holding more than half of the energy: applications first, then
    // the baseline rows by title.
    static std::optional<std::string> surfaceLeaderID(const std::vector<Group>& appRows,
                                                      const std::vector<BaselineRow>& baselineRows);
    static DSValueRole role(const std::string& rowID, const std::optional<std::string>& leader);
    // The "Other" row is never the leader.
    static DSValueRole tailRole(const std::optional<std::string>& leader);

    static std::string filterTitle(const std::optional<std::string>& bucketRange);
};

} // namespace vantorel
