#pragma once

#include <optional>

#include "core/analysis/StatsPeriod.h"
#include "core/domain/AppHistory.h"
#include "core/domain/QuitReceipt.h"
#include "core/viewmodel/AppPage.h"
#include "core/viewmodel/PeriodConsumption.h"
#include "desktop/stats/StatsPages.h"
#include "desktop/stats/StatsSnapshot.h"

class QWidget;

namespace vantorel {

// The application page: its draw now against the machine, the promise of
// quitting it, its cost, its power over the recent hours, its last quit,
// what its processes are made of, and the way to the period page.
struct AppPageView {
    // What the page keeps between rebuilds: the late history and receipt,
    // and the composition's grouping.
    struct State {
        AppHistory history = AppHistory::empty();
        std::optional<QuitReceipt> receipt{};
        AppPage::Grouping grouping = AppPage::Grouping::roles;
    };

    static QWidget* build(const StatsSnapshot& snapshot, const PeriodConsumption::Group& group, StatsPeriod period,
                          const State& state, const StatsPages::Actions& actions);
    // Icon 30 points, title and subtitle, and an optional trailing control.
    static QWidget* titleRow(const std::string& name, const std::optional<std::string>& iconPath,
                             const std::optional<std::string>& subtitle, QWidget* trailing = nullptr);
    // The chart block: its caption and the chart, or the empty text.
    static QWidget* chartSection(const AppHistory& history);
    // Absent when the processes add up to nothing.
    static QWidget* compositionSection(const std::optional<ConsumptionViewModel::Group>& live,
                                       const AppHistory& history, const std::string& appName,
                                       AppPage::Grouping grouping, const StatsPages::Actions& actions);
};

} // namespace vantorel
