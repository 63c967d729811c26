/*
 * Supplies fixed demonstration content: a battery header, five app rows plus a hardware row, and a
 * grouped consumption model covering 60 minutes. Demo mode is on when a preference or a --demo
 * argument asks for it. Each app row is derived from its share of the draw.
 */
#include "core/viewmodel/DemoData.h"

#include <algorithm>

namespace vantorel {
namespace {

// What the demonstration machine draws; each row draws its share of it, so
// the popover lists the rows with their watts.
constexpr double kDischargeWatts = 9.4;

// spentMinutes is consumed × 240, watts is 9.4 × consumed, and savedPctOfLife is minutes / 222,
// matching the header's 222 minutes. Example: Vertex at 0.2 gives 48 spent minutes, 1.88 W and
// 12/222 ≈ 0.054.
ConsumptionViewModel::Group app(const char* id, const char* name, double consumed, double appEnergy, double minutes,
                                double high, AppActivity activity) {
    return ConsumptionViewModel::Group{
        .id = id,
        .name = name,
        .equivalentMinutes = minutes,
        .equivalentMinutesHigh = high,
        .spentMinutes = consumed * 240,
        .consumedFraction = consumed,
        .appEnergyFraction = appEnergy,
        .isActive = true,
        .hasProjection = true,
        .activity = activity,
        .savingsTrusted = true,
        .savedPctOfLife = minutes / 222,
        .isRunning = true,
        .watts = kDischargeWatts * consumed,
    };
}

} // namespace

bool DemoData::isEnabled(const Preferences& preferences, const std::vector<std::string>& arguments) {
    // A set preference wins; a missing one counts as false, and then the arguments are searched.
    if (preferences.getBool("vantorel.demoMode").value_or(false)) return true;
    return std::find(arguments.begin(), arguments.end(), "--demo") != arguments.end();
}

HeaderViewModel DemoData::header() {
    return HeaderViewModel::onBattery({
        .timeToEmpty = "3 hr, 42 min",
        .timeToEmptyMinutes = 222,
        .dischargeWatts = kDischargeWatts,
        .chargePercent = 62,
        .sessionMinutes = 42,
        .sessionUsedPercent = 8,
        .sessionStartPercent = 70,
        .verdict = BatteryVerdict::normal,
        .level = BatteryLevel::normal,
    });
}

std::vector<ConsumptionViewModel::Group> DemoData::groups() {
    using enum AppActivity;
    return {
        app("vertex", "Vertex Browser", 0.2, 0.38, 12, 19, ongoing),
        app("nimbus", "Nimbus Chat", 0.1, 0.15, 5, 8, new_),
        app("orbit", "Orbit Meet", 0.09, 0.1, 3, 5, ongoing),
        app("cadence", "Cadence", 0.05, 0.06, 2, 3, ongoing),
        app("forge", "Forge IDE", 0.03, 0.05, 1, 2, ongoing),
        ConsumptionViewModel::Group{
            .id = "hardware",
            .name = "Hardware",
            .spentMinutes = 0.38 * 240,
            .consumedFraction = 0.38,
            .isActive = true,
            .hasProjection = false,
            .isHardware = true,
            .activity = ongoing,
            .savingsTrusted = true,
            .isRunning = false,
            .watts = kDischargeWatts * 0.38,
        },
    };
}

ConsumptionViewModel DemoData::consumption() {
    // Wraps the same rows as groups() into a grouped list covering 60 minutes.
    return ConsumptionViewModel{.kind = ConsumptionViewModel::Kind::makeGrouped(groups()), .coveredMinutes = 60};
}

} // namespace vantorel
