#include "SettingsScenes.h"

#include <memory>
#include <set>

#include "core/alerts/NotificationCenter.h"
#include "core/alerts/SavingsService.h"
#include "core/analytics/FunnelTracker.h"
#include "core/analytics/NoopAnalyticsService.h"
#include "core/analytics/UsageCounters.h"
#include "core/pipeline/EnergyAggregationServiceProtocol.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/platform/LinkLauncher.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/settings/AppSettings.h"
#include "core/settings/UpdateService.h"
#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/alerts/HiddenAppsStore.h"
#include "core/viewmodel/JournalModel.h"
#include "desktop/settings/SettingsView.h"

namespace vantorel {

namespace {

struct NoAggregation final : EnergyAggregationServiceProtocol {
    double horizonMinutes(const std::vector<EnergyWindow>&) const override { return 30; }
    std::optional<double> stretchFactor(double, double, double) const override { return std::nullopt; }
    std::vector<GroupHistoricalImpact> historicalGroupImpact(const std::vector<EnergyWindow>&,
                                                             std::optional<FloorBounds>, int,
                                                             std::optional<double>) const override {
        return {};
    }
    double groupEnergyWh(const std::vector<EnergyWindow>&, const std::string&) const override { return 0; }
    using EnergyAggregationServiceProtocol::historicalGroupImpact;
};

// A GNOME desktop with its settings program and a browser opener.
struct Launcher final : LinkLauncher {
    bool isInstalled(const std::string& program) const override {
        return program == "/usr/bin/gnome-control-center" || program == "/usr/bin/xdg-open";
    }
    bool launch(const std::string&, const std::vector<std::string>&) override { return true; }
};

struct Center final : NotificationCenter {
    Authorization status = Authorization::authorized;
    void setCategories(std::vector<Category>) override {}
    void setDelegate(Delegate*) override {}
    void authorizationStatus(std::function<void(Authorization)> reply) override { reply(status); }
    void requestAuthorization(std::function<void(bool)> reply) override { reply(true); }
    void add(Request) override {}
};

struct Updater final : vantorel::Updater {
    void checkForUpdates() override {}
    bool automaticallyChecksForUpdates() const override { return true; }
    void setAutomaticallyChecksForUpdates(bool) override {}
};

// One content model in demonstration mode, shared by every scene.
struct World {
    ManualClock clock{Instant::fromMillis(1'740'787'200'000)};
    VirtualScheduler scheduler{clock};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
    NoAggregation aggregation;
    LiveBatteryService live;
    NoopAnalyticsService analytics;
    UsageCounters counters{prefs};
    FunnelTracker funnel{analytics, counters, prefs, clock};
    SavingsService savings{*db, clock};
    PopoverVisibilityService visibility;
    AppSettings settings{prefs};
    ManualExecutor main, queue;
    Launcher launcher;
    std::shared_ptr<ContentViewModel> model;
    std::unique_ptr<UpdateService> updates;

    World() {
        ContentViewModel::Environment env{.clock = clock, .main = main, .scheduler = scheduler, .defaults = prefs};
        env.demoMode = true;
        env.queue = &queue;
        env.machine.launcher = &launcher;
        env.machine.desktops = {"GNOME"};
        auto builder = std::make_unique<ConsumptionModelBuilder>(ConsumptionModelBuilder::Dependencies{
            .aggregation = aggregation, .liveBattery = live, .hiddenApps = HiddenAppsStore(prefs)});
        model = ContentViewModel::create(*db, aggregation, live, funnel, savings, visibility, settings,
                                         std::move(builder), true, true, nullptr, env);
        model->journal().storageBytes().set(12'300'000);
        updates = UpdateService::make({"https://updates.example.org/feed", "key"}, {},
                                      [](const UpdateConfiguration&, UpdateWindowPresence&) {
                                          return std::make_unique<Updater>();
                                      });
    }
    static World& shared() {
        static World* world = new World; // lives until the process ends
        return *world;
    }
};

std::function<QWidget*()> window(SettingsTab tab, bool withUpdates = false,
                                 std::optional<NotificationCenter::Authorization> permission = std::nullopt) {
    return [=] {
        auto& w = World::shared();
        static Center center;
        center.status = permission.value_or(NotificationCenter::Authorization::authorized);
        w.model->settingsTab().set(tab);
        SettingsView::Hooks hooks;
        hooks.general.updates = withUpdates ? w.updates.get() : nullptr;
        hooks.general.shortVersion = "0.1.0";
        hooks.general.buildVersion = "100";
        hooks.notifications.notifications = &center;
        hooks.notifications.links = &w.model->systemLinks();
        return new SettingsView(*w.model, w.settings, hooks);
    };
}

} // namespace

std::vector<Scene> SettingsScenes::all() {
    using A = NotificationCenter::Authorization;
    return {
        {"settings-general", SettingsView::fixedWidth, window(SettingsTab::general)},
        {"settings-general-updates", SettingsView::fixedWidth, window(SettingsTab::general, true)},
        {"settings-notifications-granted", SettingsView::fixedWidth,
         window(SettingsTab::notifications, false, A::authorized)},
        {"settings-notifications-unknown", SettingsView::fixedWidth,
         window(SettingsTab::notifications, false, A::notDetermined)},
        {"settings-notifications-denied", SettingsView::fixedWidth,
         window(SettingsTab::notifications, false, A::denied)},
        {"settings-measurements", SettingsView::fixedWidth, window(SettingsTab::methodology)},
    };
}

} // namespace vantorel
