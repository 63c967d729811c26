#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/design/NumberParts.h"
#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/EnergyBreakdownItem.h"
#include "core/viewmodel/ConsumptionViewModel.h"

namespace vantorel {

// What the popover's power section draws: the applications together and one
// row each, the rest of the machine and its parts. On battery figures go in
// half-watt steps, on mains in whole watts, and what is listed adds up on
// the scale it is printed in.
struct PopoverBreakdown {
    enum class Scale { half, whole };

    struct Row {
        std::string id;
        std::string name;
        std::optional<std::string> iconPath{};
        std::optional<std::string> symbol{}; // drawn when there is no icon path
        double watts = 0;
        bool isRunning = true;
        std::optional<double> minutesBack{}; // only when the estimate is trusted
        std::vector<EnergyBreakdownItem> breakdown{};

        bool operator==(const Row&) const = default;
    };

    Scale scale = Scale::half;
    double poolWatts = 0;
    std::vector<Row> appRows{};
    std::int64_t totalAppCount = 0;
    double restWatts = 0;
    std::vector<Row> baselineRows{};
    bool hasRest = false;

    // `ownBundleID` keeps this program's own group without a promise.
    static PopoverBreakdown battery(const ConsumptionViewModel& consumption,
                                    ConsumptionViewModel::OwnBundleID ownBundleID);
    // From the live breakdown with the hidden applications already removed.
    static PopoverBreakdown charging(const ACPowerBreakdown& breakdown);

    static NumberParts parts(Scale scale, double watts);
    static double rounded(Scale scale, double watts);
    // A single part that would only repeat its whole's figure is not listed.
    static std::vector<Row> withoutEchoOfWhole(std::vector<Row> rows, double whole, Scale scale);

    bool operator==(const PopoverBreakdown&) const = default;
};

} // namespace vantorel
