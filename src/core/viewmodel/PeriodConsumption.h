#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/EnergyBreakdownItem.h"
#include "core/viewmodel/LiveConsumption.h"

namespace vantorel {

// Where the energy went over a period, as the statistics pages read it.
struct PeriodConsumption {
    struct Group {
        std::string id{};
        std::string name{};
        std::optional<std::string> iconPath{};
        double consumedFraction = 0;
        double spentMinutes = 0;
        double watts = 0;
        bool isHardware = false;
        bool isSystem = false;
        bool isUnattributed = false;
        std::vector<EnergyBreakdownItem> breakdown{};

        bool isBaseline() const { return isHardware || isSystem || isUnattributed; }
        // A row for a live item; its watts are not carried over.
        static Group live(const LiveConsumption::Item& item);

        bool operator==(const Group&) const = default;
    };

    std::vector<Group> groups{};
    double coveredMinutes = 0;
    double periodWatts = 0;

    std::vector<Group> baselineGroups() const;
    double baselineFraction() const;
    bool hasBaseline() const { return baselineFraction() > 0; }
    std::optional<Group> cpuWithoutOwnerGroup() const;
    std::optional<Group> unattributedGroup() const;
    // The baseline without CPU work lacking an owner and graphics; may come
    // out below 0, the reader clamps it.
    double screenAndSystemFraction() const;

    bool operator==(const PeriodConsumption&) const = default;
};

} // namespace vantorel
