#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/support/Clock.h"
#include "core/support/Observable.h"
#include "core/viewmodel/BatteryDischargePage.h"
#include "core/viewmodel/BatteryTabBuilder.h"

namespace vantorel {

class BatteryHealthModel;
class JournalModel;
class StatsModel;
class StatsNavigation;

// The statistics window's battery pages over the models: the tab while no
// battery page is open, else that page, each built from what the models
// publish now. Tells the window to build its page again when they publish
// while the battery tab is shown. Main thread only; outlives the pages it builds.
class BatteryStatsHost {
public:
    struct Models {
        BatteryHealthModel& health;
        JournalModel& journal;
        StatsModel& stats;
        StatsNavigation& navigation;
    };
    using Now = std::function<Instant()>;

    // `changed` asks the window for a fresh page; `openChargeLimit` defaults
    // to the desktop's power settings.
    BatteryStatsHost(Models models, Now now, std::function<void()> changed,
                     std::function<void()> openChargeLimit = {}, const Clock& clock = SystemClock::shared());
    BatteryStatsHost(const BatteryStatsHost&) = delete;
    BatteryStatsHost& operator=(const BatteryStatsHost&) = delete;

    // The battery tab or the open battery page, owned by the caller.
    QWidget* page();

private:
    void publish();

    Models models_;
    Now now_;
    std::function<void()> changed_;
    std::function<void()> openChargeLimit_;
    const Clock& clock_;
    // The discharge page's scope survives a rebuild while the page stays open.
    std::optional<BatteryDischargePage::Scope> dischargeScope_;
    std::vector<Subscription> subscriptions_;
};

} // namespace vantorel
