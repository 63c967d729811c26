#pragma once

#include <optional>
#include <vector>

#include "core/analysis/ChargeSeries.h"
#include "core/domain/BatteryHealthSample.h"
#include "core/domain/SessionSummary.h"
#include "core/sensors/BatteryBiography.h"
#include "core/support/Instant.h"
#include "core/viewmodel/BatteryTab.h"

namespace vantorel {

class BatteryHealthModel;
class JournalModel;
class StatsModel;

// Gathers what the battery tab and its pages read from the models that
// publish it, at one moment, and makes the tab's value from it.
struct BatteryTabBuilder {
    struct Published {
        BatteryBiography biography{}; // the displayed one: health held at the stored months
        std::optional<double> currentTemperature{};
        std::vector<SessionSummary> sessions{};
        std::optional<double> packWh{};
        std::vector<BatteryHealthSample> healthHistory{}; // oldest first
        std::optional<ChargeSeries> chargeSeriesDay{};
        Instant now{};
    };

    static Published read(BatteryHealthModel& health, JournalModel& journal, StatsModel& stats, Instant now);
    static BatteryTab tab(const Published& published, bool canOpenConsumption);
};

} // namespace vantorel
