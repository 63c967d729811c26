#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/analysis/SessionGap.h"
#include "core/settings/MethodologyTopic.h"
#include "core/settings/SettingsTab.h"

namespace vantorel {

class ContentViewModel;

// Every way out of the popover into a window. Each one writes the window's
// navigation state first, then shows the taskbar entry, opens the window by
// its identifier and brings the program forward, in that order.
class PopoverNavigation {
public:
    // The statistics window's tabs as the popover asks for them.
    enum class StatsPage { session, history, battery };
    static constexpr StatsPage statsEntry = StatsPage::session;

    // What the statistics window is to show. Its navigation state is reset
    // before this is written, so nothing chosen earlier survives.
    struct StatsRequest {
        std::optional<std::string> appID{};
        StatsPage tab = statsEntry;
        std::optional<std::string> sessionID{};
        std::optional<SessionGap> night{};
    };

    struct Actions {
        // Resets the statistics window's navigation and writes the request.
        std::function<void(const StatsRequest&)> writeStatsNavigation{};
        std::function<void()> prepareForWindow{};
        std::function<void(const std::string& id)> openWindow{}; // "settings" or "stats"
        std::function<void()> activate{};
    };

    PopoverNavigation(ContentViewModel& model, Actions actions);

    void openSettings();
    void openMethodology(MethodologyTopic topic);
    void openStats();
    void openAppPage(const std::string& groupID);
    void openBatteryStats();
    void openSessions(const std::optional<std::string>& sessionID);
    void openNight(const SessionGap& night);

private:
    void openSettingsAt(SettingsTab tab, std::optional<MethodologyTopic> topic);
    void openStatsWith(const StatsRequest& request);
    void openWindow(const std::string& id);

    ContentViewModel& model_;
    Actions actions_;
};

} // namespace vantorel
