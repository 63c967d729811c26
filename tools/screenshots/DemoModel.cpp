/*
 * Builds the one demonstration model that the screenshot scenes share. It wires an in-memory
 * database, stub services and a GNOME machine description into a ContentViewModel in demo mode.
 * NoAggregation answers every query with nothing or zero. Launcher treats two programs as
 * installed and reports every launch as done. QuietUpdater is what the update service's factory
 * builds. Members are initialised in their declaration order, which puts clock before db and db
 * before savings, so the constructor can pass them on in that order.
 */
#include "DemoModel.h"

#include "core/alerts/HiddenAppsStore.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"
#include "core/viewmodel/ConsumptionModelBuilder.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/JournalModel.h"

namespace vantorel {

namespace {

// A fixed 30-minute horizon, no stretch factor, no historical impact and zero energy per group, so
// the consumption model has no history to draw on.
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
    // Only these two exact paths count as installed; any other program, including another path to
    // the same binary, does not.
    bool isInstalled(const std::string& program) const override {
        return program == "/usr/bin/gnome-control-center" || program == "/usr/bin/xdg-open";
    }
    // Starts nothing, yet always reports success.
    bool launch(const std::string&, const std::vector<std::string>&) override { return true; }
};

// Reports automatic checks as on, but ignores both the check request and any change to that
// setting.
struct QuietUpdater final : Updater {
    void checkForUpdates() override {}
    bool automaticallyChecksForUpdates() const override { return true; }
    void setAutomaticallyChecksForUpdates(bool) override {}
};

} // namespace

// db is built over the shared clock and an in-memory connection, so every run starts from an empty
// store.
DemoModel::DemoModel()
    : db(std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock)),
      aggregation(std::make_unique<NoAggregation>()), savings(std::make_unique<SavingsService>(*db, clock)),
      launcher(std::make_unique<Launcher>()) {
    // The environment is filled in separately from the model's arguments: demo mode, the
    // background executor and the machine's launcher and desktop.
    ContentViewModel::Environment env{.clock = clock, .main = main, .scheduler = scheduler, .defaults = prefs};
    env.demoMode = true;
    env.queue = &queue;
    env.machine.launcher = launcher.get();
    env.machine.desktops = {"GNOME"};
    // The builder reads hidden apps from the same preferences the model and settings use.
    auto builder = std::make_unique<ConsumptionModelBuilder>(ConsumptionModelBuilder::Dependencies{
        .aggregation = *aggregation, .liveBattery = live, .hiddenApps = HiddenAppsStore(prefs)});
    // The model takes references to db, aggregation and savings, so those must be built first, as
    // the initialiser list makes them.
    model = ContentViewModel::create(*db, *aggregation, live, funnel, *savings, visibility, settings,
                                     std::move(builder), true, true, nullptr, env);
    // Gives the journal a nonzero storage size for the scenes to show.
    model->journal().storageBytes().set(12'300'000);
    // The factory ignores the configuration and window presence it is handed and always returns a
    // QuietUpdater.
    updates = UpdateService::make({"https://updates.example.org/feed", "key"}, {},
                                  [](const UpdateConfiguration&, UpdateWindowPresence&) {
                                      return std::make_unique<QuietUpdater>();
                                  });
}

DemoModel& DemoModel::shared() {
    // A function-local static is initialised once, on the first call, and the object is never
    // deleted.
    static auto* model = new DemoModel;
    return *model;
}

} // namespace vantorel
