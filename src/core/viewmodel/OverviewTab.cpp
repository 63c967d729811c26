/*
 * Makes the overview tab's stateless decisions from the header model, the adapter breakdown and
 * the consumption groups. The header is read through asOnAC and asOnBattery. The app list passes
 * through visibleGroups and then othersFraction inside appList, and the tail row and expand link
 * follow from the result. surfaceLeaderID picks one leader across app rows and baseline rows
 * together. role and tailRole then style each row and the tail against that leader.
 */
#include "core/viewmodel/OverviewTab.h"

#include <algorithm>

#include "core/analysis/Dominance.h"
#include "core/design/ClockFormatter.h"
#include "core/design/DSPromiseLine.h"
#include "core/design/PowerFormatter.h"
#include "core/domain/CollectionExtensions.h"
#include "core/text/Strings.h"

namespace vantorel {

bool OverviewTab::isOnAC(const HeaderViewModel& header) { return header.asOnAC() != nullptr; }

std::optional<ACPowerBreakdown> OverviewTab::adapterFlow(bool onAC,
                                                         const std::optional<ACPowerBreakdown>& freshBreakdown) {
    if (!onAC || !freshBreakdown) return std::nullopt;
    // The negated test also rejects NaN adapter watts, not only zero and negative values.
    if (!(freshBreakdown->adapterWatts > 0)) return std::nullopt;
    return freshBreakdown;
}

std::optional<double> OverviewTab::liveMachineWatts(const HeaderViewModel& header) {
    const auto* battery = header.asOnBattery();
    // Watts are reported only after at least a minute on battery; a missing or NaN minute count
    // gives none.
    if (!battery || !battery->sessionMinutes || !(*battery->sessionMinutes >= 1)) return std::nullopt;
    return battery->dischargeWatts;
}

bool OverviewTab::hasNowBlock(bool onAC, const std::optional<ACPowerBreakdown>& flow,
                              const std::optional<ConsumptionViewModel>& nowModel) {
    // On the adapter, the block depends on the flow alone. On battery, it needs positive machine
    // watts in the live model.
    if (onAC) return flow.has_value();
    return nowModel && nowModel->machineWatts() > 0;
}

OverviewTab::PromiseKind OverviewTab::promise(const HeaderViewModel& header, std::optional<double> poolStretchLow) {
    const auto* battery = header.asOnBattery();
    const std::optional<double> minutes = battery ? battery->timeToEmptyMinutes : std::nullopt;
    // Without a time to empty or a stretch estimate there is no line at all. With both,
    // DSPromiseLine chooses between the full line and the quiet form.
    if (!minutes || !poolStretchLow) return PromiseKind::none;
    return DSPromiseLine::isWorthShowing(minutes, poolStretchLow) ? PromiseKind::promise : PromiseKind::quiet;
}

bool OverviewTab::showsRunningSession(const std::optional<SessionSummary>& session, bool onAC,
                                      const std::optional<std::string>& runningSessionID) {
    // A session on the adapter is never shown as running, even when its id matches.
    if (!session || onAC) return false;
    return runningSessionID && *runningSessionID == session->id;
}

std::string OverviewTab::sessionTitle(const std::optional<SessionSummary>& session, bool running, Instant now,
                                      const LocaleContext& context) {
    if (!session) return Strings::statsPeriodSession();
    const auto day = session->dayLabel(now, context);
    const auto start = ClockFormatter::time(session->startedAt, context);
    if (running) return Strings::statsSessionHeaderNow(day, start);
    return Strings::statsSessionHeaderLast(day, start, ClockFormatter::time(session->endedAt, context));
}

std::string OverviewTab::listCaption(bool running) {
    return running ? Strings::statsHeadCaptionSession() : Strings::statsHeadCaptionSessionLast();
}

std::vector<OverviewTab::Group> OverviewTab::visibleGroups(const std::vector<Group>& groups, bool showsAll) {
    // Three or fewer groups always stay whole. From four on, the collapsed view keeps the first
    // three in the given order.
    if (showsAll || groups.size() < 4) return groups;
    return {groups.begin(), groups.begin() + 3};
}

// The tail is the total minus what the shown rows display, so rounding differences land in it. A
// shown row under 0.5 W counts as 0, so all its watts go to the tail.
double OverviewTab::othersFraction(const std::vector<Group>& all, const std::vector<Group>& shown) {
    double total = 0;
    for (const auto& g : all) total += g.watts;
    double displayed = 0;
    for (const auto& g : shown) {
        // A row below half a watt reads "< 0.5" and stands for nothing.
        displayed += g.watts >= 0.5 ? PowerFormatter::roundedToHalf(g.watts) : 0.0;
    }
    const double rest = total - displayed;
    return rest > 0 ? rest : 0.0; // NaN falls to 0 too
}

OverviewTab::AppList OverviewTab::appList(const std::vector<Group>& groups, bool showsAll) {
    AppList list;
    list.shown = visibleGroups(groups, showsAll);
    list.othersWatts = othersFraction(groups, list.shown);
    list.total = static_cast<int>(groups.size());
    list.hiddenCount = static_cast<int>(groups.size() - list.shown.size());
    // The tail row appears only when groups are hidden and some watts remain for them.
    list.hasTail = list.othersWatts > 0 && list.hiddenCount > 0;
    // The expand link needs at least four groups. When expanded it always shows; when collapsed it
    // shows only if there is no tail row.
    list.showsExpandLink = groups.size() >= 4 && (showsAll || !list.hasTail);
    return list;
}

std::vector<OverviewTab::Group> OverviewTab::liveGroups(const ConsumptionViewModel& live) {
    std::vector<Group> apps;
    // Baseline groups are left out here because they appear through baselineRows. The rest are
    // sorted by watts, with name and then id as further keys.
    for (const auto& g : live.asPeriod().groups)
        if (!g.isBaseline()) apps.push_back(g);
    return sortedDescending(
        apps, [](const Group& g) { return g.watts; }, [](const Group& g) -> const std::string& { return g.name; },
        [](const Group& g) -> const std::string& { return g.id; });
}

std::optional<std::vector<OverviewTab::Group>> OverviewTab::adapterGroups(
    const std::optional<ACPowerBreakdown>& freshBreakdown) {
    // Each share is the row's watts over the machine's watts; for example, 3 W of 12 W gives 0.25.
    // Rows without positive watts are dropped, and an empty result is absent.
    if (!freshBreakdown || !(freshBreakdown->machineWatts > 0)) return std::nullopt;
    std::vector<Group> out;
    for (const auto& row : freshBreakdown->rows) {
        if (!(row.watts > 0)) continue;
        out.push_back(Group{.id = row.id,
                            .name = row.name,
                            .iconPath = row.iconPath,
                            .consumedFraction = row.watts / freshBreakdown->machineWatts,
                            .spentMinutes = 0,
                            .watts = row.watts});
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<OverviewTab::BaselineRow> OverviewTab::baselineRows(const PeriodConsumption& c) {
    const double fraction = c.baselineFraction();
    // There are no rows when the baseline fraction is zero, negative or NaN.
    if (!(fraction > 0)) return {};
    const auto cpu = c.cpuWithoutOwnerGroup();
    const auto gpu = c.unattributedGroup();
    const double cpuWatts = cpu ? cpu->watts : 0;
    const double gpuWatts = gpu ? gpu->watts : 0;
    const double cpuShare = cpu ? cpu->consumedFraction : 0;
    const double gpuShare = gpu ? gpu->consumedFraction : 0;
    std::vector<BaselineRow> rows;
    // The screen-and-system row is the baseline left after the CPU and graphics groups, in share
    // and watts alike, each floored at 0. For example, take a fraction of 0.4, a CPU share of 0.1
    // and a graphics share of 0.05. The row's share is 0.25. At 20 W with 2 W CPU and 1 W
    // graphics, it gets 8 − 2 − 1 = 5 W and a quarter of the covered minutes.
    const double share = std::max(0.0, fraction - gpuShare - cpuShare);
    rows.push_back({"display", Strings::popoverScreenAndSystem(),
                    std::max(0.0, c.periodWatts * fraction - cpuWatts - gpuWatts), share, c.coveredMinutes * share});
    // CPU and graphics rows follow only with positive watts, though their shares were subtracted
    // above either way.
    if (cpu && cpu->watts > 0)
        rows.push_back({"gearshape.2", Strings::batteryBackgroundWork(), cpu->watts, cpu->consumedFraction,
                        cpu->spentMinutes});
    if (gpu && gpu->watts > 0)
        rows.push_back(
            {"cpu", Strings::statsBaselineGraphics(), gpu->watts, gpu->consumedFraction, gpu->spentMinutes});
    return rows;
}

std::optional<std::string> OverviewTab::surfaceLeaderID(const std::vector<Group>& appRows,
                                                        const std::vector<BaselineRow>& baselineRows) {
    std::vector<double> shares;
    std::vector<std::string> ids;
    for (const auto& g : appRows) {
        shares.push_back(g.consumedFraction);
        ids.push_back(g.id);
    }
    // Baseline rows are keyed by title rather than id, so role must be called with the title for
    // them.
    for (const auto& r : baselineRows) {
        shares.push_back(r.share);
        ids.push_back(r.title);
    }
    // The leader index points into the combined list, with apps first and then baseline rows.
    const auto leader = Dominance::leader(shares);
    if (!leader) return std::nullopt;
    return ids[*leader];
}

DSValueRole OverviewTab::role(const std::string& rowID, const std::optional<std::string>& leader) {
    // Passes both whether this row is the leader and whether any leader exists, so a list without
    // a leader can be styled apart from one with a leader.
    return DSValueRoles::leaderRow(leader && *leader == rowID, leader.has_value());
}

DSValueRole OverviewTab::tailRole(const std::optional<std::string>& leader) {
    // The tail is context beside a leader, and it is the answer when there is none.
    return leader ? DSValueRole::context : DSValueRole::answer;
}

std::string OverviewTab::filterTitle(const std::optional<std::string>& bucketRange) {
    // A bucket range turns the heading into that range's apps.
    return bucketRange ? Strings::statsFilterApps(*bucketRange) : Strings::statsAppsHead();
}

} // namespace vantorel
