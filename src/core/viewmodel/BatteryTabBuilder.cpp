/*
 * Takes one snapshot of the health, journal and stats models at a given moment, then builds the
 * tab's value from that snapshot. `read` copies each model's current value, calling `get()` on the
 * observed ones, so every page built from one `Published` sees the same moment. `tab` copies all
 * snapshot fields except `chargeSeriesDay` and adds the consumption flag passed in by the caller.
 */
#include "core/viewmodel/BatteryTabBuilder.h"

#include "core/viewmodel/BatteryHealthModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsModel.h"

namespace vantorel {

BatteryTabBuilder::Published BatteryTabBuilder::read(BatteryHealthModel& health, JournalModel& journal,
                                                     StatsModel& stats, Instant now) {
    Published out;
    out.biography = health.displayedBiography();
    out.currentTemperature = health.currentTemperature();
    out.sessions = journal.sessions().get();
    out.packWh = health.packEnergyWh();
    out.healthHistory = health.healthHistory().get();
    out.chargeSeriesDay = stats.chargeSeriesDay().get();
    out.now = now;
    return out;
}

// Only reads the snapshot; the models are not touched again, so a tab made later still shows the
// moment `read` captured.
BatteryTab BatteryTabBuilder::tab(const Published& published, bool canOpenConsumption) {
    BatteryTab tab;
    tab.biography = published.biography;
    tab.currentTemperature = published.currentTemperature;
    tab.sessions = published.sessions;
    tab.packWh = published.packWh;
    tab.healthHistory = published.healthHistory;
    tab.now = published.now;
    tab.canOpenConsumption = canOpenConsumption;
    return tab;
}

} // namespace vantorel
