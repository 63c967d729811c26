/*
 * Picks the single page the statistics window shows by a fixed priority, finds the chosen
 * application's group among the available lists, and gives each page a string id with a kind
 * prefix. Routes are compared only through that id.
 */
#include "core/viewmodel/StatsRoute.h"

namespace vantorel {

StatsRoute StatsRoute::of(const State& state) {
    if (state.selectedGroup) return {*state.selectedGroup};
    // A battery page left set while another tab is shown is ignored and falls through to the later
    // checks.
    if (state.statsTab.value == StatsTab::battery && state.batteryPage) return {*state.batteryPage};
    if (state.selectedPeriodApp) return {*state.selectedPeriodApp};
    if (state.selectedNight) return {*state.selectedNight};
    if (state.selectedSession) return {*state.selectedSession};
    return {state.statsTab};
}

std::optional<PeriodConsumption::Group> StatsRoute::selectedGroup(const std::optional<std::string>& selectedAppID,
                                                                  const PeriodConsumption& window,
                                                                  const PeriodConsumption& current,
                                                                  const std::optional<LiveConsumption>& live) {
    if (!selectedAppID) return std::nullopt;
    // The window's list is searched before the current one, and the first group with that id wins.
    for (const auto* list : {&window, &current})
        for (const auto& g : list->groups)
            if (g.id == *selectedAppID) return g;
    if (live)
        for (const auto& item : live->items)
            if (item.id == *selectedAppID) return PeriodConsumption::Group::live(item);
    return std::nullopt;
}

std::string StatsRoute::rawValue(BatteryPage page) {
    switch (page) {
    case BatteryPage::capacity: return "capacity";
    case BatteryPage::standing: return "standing";
    case BatteryPage::life: return "life";
    case BatteryPage::resource: return "resource";
    case BatteryPage::discharge: return "discharge";
    case BatteryPage::bands: return "bands";
    case BatteryPage::temperature: return "temperature";
    }
    // Reached only for a value outside the named cases.
    return "capacity";
}

std::string StatsRoute::id() const {
    struct Id {
        std::string operator()(const PeriodConsumption::Group& g) const { return "app:" + g.id; }
        std::string operator()(BatteryPage p) const { return "battery:" + rawValue(p); }
        std::string operator()(const AppPeriodHistory& h) const { return "period:" + h.name; }
        // The gap's start in UTC, whatever the user's zone.
        std::string operator()(const SelectedNight& n) const { return "night:" + n.gap.id(); }
        std::string operator()(const SessionSummary& s) const { return "session:" + s.id; }
        std::string operator()(StatsTab t) const { return "tab:" + t.rawValue(); }
    };
    // The visit dispatches on the held alternative; for example, the history tab gives
    // "tab:history".
    return std::visit(Id{}, page);
}

} // namespace vantorel
