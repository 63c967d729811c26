#include "desktop/shell/StatsWindowHost.h"

#include <algorithm>

#include "core/viewmodel/AppHistoryModel.h"
#include "core/viewmodel/AppPageFeed.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/NightsModel.h"
#include "desktop/shell/StatsSnapshotHost.h"
#include "desktop/stats/StatsWindow.h"
#include "desktop/stats/battery/BatteryStatsHost.h"

namespace vantorel {

StatsWindowHost::StatsWindowHost(Services services) : services_(services) {}

StatsWindowHost::~StatsWindowHost() = default;

StatsWindow* StatsWindowHost::makeWindow(Services services) {
    auto* host = new StatsWindowHost(services);
    auto& model = services.model;
    StatsWindow::Hooks hooks;
    // The window builds its first page before the hosts exist: a blank one, replaced at once.
    hooks.batteryTab = [host]() -> QWidget* { return host->battery_ ? host->battery_->page() : new QWidget; };
    hooks.batteryGeneration = [host] { return host->batteryGeneration_; };
    hooks.appeared = [host] { host->appeared(); };
    hooks.disappeared = [host] { host->disappeared(); };
    hooks.openMethodology = services.openMethodology;
    // The running session opens the session tab, any other its page.
    hooks.openSession = [&model](const SessionSummary& session) { model.openSessionFromJournal(session); };
    hooks.appHistory = AppPageFeed::from(model.appHistory());
    hooks.appReceipt = [&model](const std::string& name, std::function<void(std::optional<QuitReceipt>)> done) {
        model.quitReceipt(name, std::move(done));
    };
    hooks.quitGroup = [&model](const std::string& id) { model.quitGroup(id, false); };
    hooks.quitActions = model.quitActions();
    auto* window = new StatsWindow(model.navigation(), std::move(hooks));
    host->setParent(window);

    // The battery pages ask for a new page through the same burst as the rest.
    host->battery_ = std::make_unique<BatteryStatsHost>(
        BatteryStatsHost::Models{model.batteryHealth(), model.journal(), model.stats(), model.navigation()},
        [&clock = services.clock] { return clock.now(); },
        [host] {
            ++host->batteryGeneration_;
            if (host->snapshots_) host->snapshots_->changed();
        });
    host->snapshots_ = std::make_unique<StatsSnapshotHost>(
        model, services.liveSample, services.main, services.clock,
        [window](StatsSnapshot snapshot) { window->setSnapshot(std::move(snapshot)); });
    return window;
}

void StatsWindowHost::appeared() {
    auto& model = services_.model;
    model.setStatsWindowOpen(true);
    // The night pages need the sleep log up to the newest session.
    std::optional<Instant> newest;
    for (const auto& s : model.journal().sessions().get())
        if (!newest || s.startedAt > *newest) newest = s.startedAt;
    model.nights().refreshSleepEpisodesIfNeeded(newest);
}

void StatsWindowHost::disappeared() { services_.model.setStatsWindowOpen(false); }

} // namespace vantorel
