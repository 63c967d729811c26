#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/analysis/AppPeriodHistory.h"
#include "core/analysis/StatsPeriod.h"
#include "core/settings/MethodologyTopic.h"
#include "core/viewmodel/AppPage.h"
#include "core/viewmodel/InterruptionNotices.h"
#include "core/viewmodel/PeriodConsumption.h"
#include "core/viewmodel/SelectedNight.h"
#include "desktop/stats/StatsSnapshot.h"

class QWidget;

namespace vantorel {

// Builds the page of each route from the snapshot, with the callbacks that
// write the navigation state. Page state (expanded lists) is the caller's,
// so a rebuild of the same page keeps it and a new page starts afresh.
struct StatsPages {
    struct Actions {
        std::function<void()> back;
        std::function<void(const std::string&)> openApp;
        std::function<void(const SessionSummary&)> openSession;
        std::function<void(const SessionGap&, const NightSummary&)> openNight;
        std::function<void(const std::string&)> openPeriodApp;
        std::function<void(StatsPeriod)> choosePeriod;
        std::function<void(bool)> setShowsAll;
        // The session tab's bucket filter; none clears it.
        std::function<void(std::optional<Instant>)> chooseBucket;
        std::function<void(MethodologyTopic)> openMethodology;
        // The application page's Quit button, by group id, and its grouping.
        std::function<void(const std::string&)> quitGroup;
        std::function<void(AppPage::Grouping)> setGrouping;
        // What the page's quit screen does (back, force, confirm, cancel…).
        InterruptionNotices::QuitActions quitActions;
    };

    static QWidget* sessionTab(const StatsSnapshot& snapshot, bool showsAll, const Actions& actions,
                               std::optional<Instant> bucket = std::nullopt);
    static QWidget* historyTab(const StatsSnapshot& snapshot, StatsPeriod period, bool showsAll,
                               const Actions& actions);
    // The application page before its history arrives (AppPageView builds it).
    static QWidget* appPage(const StatsSnapshot& snapshot, const PeriodConsumption::Group& group,
                            const Actions& actions);
    static QWidget* periodAppPage(const AppPeriodHistory& history, StatsPeriod period, bool showsAll,
                                  const StatsSnapshot& snapshot, const Actions& actions);
    static QWidget* nightPage(const SelectedNight& night, bool showsAllCauses, const Actions& actions);
    static QWidget* sessionPage(const StatsSnapshot& snapshot, const SessionSummary& session,
                                const Actions& actions);
    // The session tiles and their coverage note.
    static QWidget* sessionTiles(const SessionSummary& session);
};

} // namespace vantorel
