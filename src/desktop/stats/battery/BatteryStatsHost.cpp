/*
 * Builds the statistics window's battery widget on demand and tells the window when to rebuild it.
 * The constructor subscribes to four model streams, and each of them calls publish. publish asks
 * for a fresh page only while the battery tab is selected. page reads one snapshot of the models
 * at now_() and returns either the tab view or the detail page for the open battery page. The
 * discharge scope is carried across rebuilds in dischargeScope_.
 */
#include "desktop/stats/battery/BatteryStatsHost.h"

#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/stats/battery/BatteryDetailPageView.h"
#include "desktop/stats/battery/BatteryDischargePageView.h"
#include "desktop/stats/battery/BatteryTabView.h"
#include "desktop/stats/battery/PowerSettingsLauncher.h"

namespace vantorel {

// An empty openChargeLimit is replaced by a call to PowerSettingsLauncher::open, whose bool result
// is dropped.
BatteryStatsHost::BatteryStatsHost(Models models, Now now, std::function<void()> changed,
                                   std::function<void()> openChargeLimit, const Clock& clock)
    : models_(models), now_(std::move(now)), changed_(std::move(changed)),
      openChargeLimit_(openChargeLimit ? std::move(openChargeLimit) : [] { PowerSettingsLauncher::open(); }),
      clock_(clock) {
    // Any value from the four streams below leads to publish; the value itself is ignored.
    auto again = [this](const auto&) { publish(); };
    subscriptions_.push_back(models_.health.biography().subscribe(again));
    subscriptions_.push_back(models_.health.healthHistory().subscribe(again));
    subscriptions_.push_back(models_.journal.sessions().subscribe(again));
    subscriptions_.push_back(models_.stats.chargeSeriesDay().subscribe(again));
    // Opening, closing or switching a battery page forgets the saved discharge scope, so a newly
    // opened discharge page starts at its own default; this subscription requests no rebuild.
    subscriptions_.push_back(models_.navigation.batteryPage().subscribe([this](const auto&) {
        dischargeScope_.reset();
    }));
}

void BatteryStatsHost::publish() {
    if (models_.navigation.statsTab().get().value != StatsTab::battery) return;
    if (changed_) changed_();
}

QWidget* BatteryStatsHost::page() {
    const auto published = BatteryTabBuilder::read(models_.health, models_.journal, models_.stats, now_());
    auto& nav = models_.navigation;
    const auto open = nav.batteryPage().get();
    // With no page open, the result is the tab view: its rows open a page, and its bridge moves to
    // the session tab.
    if (!open) {
        return new BatteryTabView(
            BatteryTabBuilder::tab(published, true), [&nav](BatteryPage page) { nav.batteryPage().set(page); },
            // The consumption is shown on the session tab.
            [&nav] { nav.statsTab().set(StatsTab{StatsTab::session}); });
    }
    BatteryDetailPageView::Inputs in;
    in.page = *open;
    in.biography = published.biography;
    in.currentTemperature = published.currentTemperature;
    in.sessions = published.sessions;
    in.healthHistory = published.healthHistory;
    in.chargeSeriesDay = published.chargeSeriesDay;
    in.packWh = published.packWh;
    in.now = published.now;
    BatteryDetailPageView::Actions actions;
    actions.onOpenChargeLimit = openChargeLimit_;
    actions.onOpenSessions = [&nav] { nav.statsTab().set(StatsTab{StatsTab::history}); };
    actions.onBack = [&nav] { nav.batteryPage().set(std::nullopt); };
    auto* view = new BatteryDetailPageView(in, std::move(actions), clock_);
    // Only the discharge section has a scope picker. The saved scope is applied first, and each
    // later pick is then stored; the connection uses view as its context, so it ends with that
    // page.
    if (auto* discharge = qobject_cast<BatteryDischargePageView*>(view->section())) {
        if (dischargeScope_) discharge->setScope(*dischargeScope_);
        QObject::connect(discharge->picker(), &DSInlineSegmented::selectionChanged, view,
                         [this](const QVariant& v) {
                             // The picker's value is the scope as an integer, cast back to the
                             // enum as it stands.
                             dischargeScope_ = static_cast<BatteryDischargePage::Scope>(v.toInt());
                         });
    }
    return view;
}

} // namespace vantorel
