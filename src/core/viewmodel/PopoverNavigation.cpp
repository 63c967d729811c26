/*
 * Routes popover links to the settings or statistics windows. Settings links write the tab and
 * methodology topic into the shared ContentViewModel. Statistics links hand a StatsRequest to the
 * writeStatsNavigation action. Both then run the same window steps, and each action runs only when
 * it is set.
 */
#include "core/viewmodel/PopoverNavigation.h"

#include "core/viewmodel/ContentViewModel.h"

namespace vantorel {

PopoverNavigation::PopoverNavigation(ContentViewModel& model, Actions actions)
    : model_(model), actions_(std::move(actions)) {}

void PopoverNavigation::openSettings() { openSettingsAt(SettingsTab::general, std::nullopt); }

void PopoverNavigation::openMethodology(MethodologyTopic topic) { openSettingsAt(SettingsTab::methodology, topic); }

// A default request names no tab, app, session or night.
void PopoverNavigation::openStats() { openStatsWith({}); }

void PopoverNavigation::openAppPage(const std::string& groupID) { openStatsWith({.appID = groupID}); }

void PopoverNavigation::openBatteryStats() { openStatsWith({.tab = StatsPage::battery}); }

void PopoverNavigation::openSessions(const std::optional<std::string>& sessionID) {
    openStatsWith({.tab = StatsPage::history, .sessionID = sessionID});
}

void PopoverNavigation::openNight(const SessionGap& night) {
    openStatsWith({.tab = StatsPage::history, .night = night});
}

void PopoverNavigation::openSettingsAt(SettingsTab tab, std::optional<MethodologyTopic> topic) {
    // The setters notify only on a change; opening from the gear menu clears
    // a topic left by an earlier methodology link.
    model_.settingsTab().set(tab);
    model_.methodologyTopic().set(topic);
    // The model is written before the window steps run, so the window opens on the requested tab
    // and topic.
    openWindow("settings");
}

void PopoverNavigation::openStatsWith(const StatsRequest& request) {
    // The request is handed over before the window steps run, so it is already in place when the
    // window is opened.
    if (actions_.writeStatsNavigation) actions_.writeStatsNavigation(request);
    openWindow("stats");
}

void PopoverNavigation::openWindow(const std::string& id) {
    // The fixed order is prepare, then open by id, then activate.
    if (actions_.prepareForWindow) actions_.prepareForWindow();
    if (actions_.openWindow) actions_.openWindow(id);
    if (actions_.activate) actions_.activate();
}

} // namespace vantorel
