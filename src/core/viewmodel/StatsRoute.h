#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/analysis/AppPeriodHistory.h"
#include "core/domain/SessionSummary.h"
#include "core/viewmodel/BatteryPage.h"
#include "core/viewmodel/LiveConsumption.h"
#include "core/viewmodel/PeriodConsumption.h"
#include "core/viewmodel/SelectedNight.h"
#include "core/viewmodel/StatsTab.h"

namespace vantorel {

// The one page the statistics window shows, decided from its navigation
// state. Routes compare only by `id`, which drives the scroll to the top and
// the page animation.
struct StatsRoute {
    std::variant<PeriodConsumption::Group, BatteryPage, AppPeriodHistory, SelectedNight, SessionSummary, StatsTab>
        page;

    // What the router reads, already resolved by the view model.
    struct State {
        std::optional<PeriodConsumption::Group> selectedGroup{};
        StatsTab statsTab = StatsTab::entry();
        std::optional<BatteryPage> batteryPage{};
        std::optional<AppPeriodHistory> selectedPeriodApp{};
        std::optional<SelectedNight> selectedNight{};
        std::optional<SessionSummary> selectedSession{};
    };

    // First match: application, battery page (on the battery tab only),
    // period application, night, session, else the tab.
    static StatsRoute of(const State& state);

    // The group named by `selectedAppID`: from the window's consumption, else
    // the current list, else the fresh live list; nothing when none has it.
    static std::optional<PeriodConsumption::Group> selectedGroup(const std::optional<std::string>& selectedAppID,
                                                                 const PeriodConsumption& window,
                                                                 const PeriodConsumption& current,
                                                                 const std::optional<LiveConsumption>& live);

    static std::string rawValue(BatteryPage page);

    std::string id() const;
};

} // namespace vantorel
