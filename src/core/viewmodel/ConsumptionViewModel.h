#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/domain/AppActivity.h"
#include "core/domain/AppHistoryProcess.h"
#include "core/domain/EnergyBreakdownItem.h"

namespace vantorel {

// Where the machine's energy went: one row per application group plus the
// baseline rows.
struct ConsumptionViewModel {
    // One process row of an application.
    struct Process {
        std::string id{};
        std::string name{};
        double equivalentMinutes = 0;
        double equivalentMinutesHigh = 0;
        double spentMinutes = 0;
        double consumedFraction = 0;   // the process's part of the application's energy
        double appEnergyFraction = 0;
        bool isActive = false;
        bool hasProjection = false;
        std::int32_t pid = 0;
        std::string path{};

        // A row from an application-history process; its energy is not carried.
        static Process from(const AppHistoryProcess& p) {
            return Process{.id = p.name,
                           .name = p.name,
                           .consumedFraction = p.appEnergyPct / 100.0,
                           .appEnergyFraction = p.appEnergyPct / 100.0};
        }

        bool operator==(const Process&) const = default;
    };

    // One consumer row.
    struct Group {
        std::string id{};              // a group key, or "hardware", "unattributed-cpu", "unattributed-gpu-ane"
        std::string name{};
        double equivalentMinutes = 0;
        double equivalentMinutesHigh = 0;
        double spentMinutes = 0;
        double consumedFraction = 0;
        double appEnergyFraction = 0;
        bool isActive = false;
        bool hasProjection = false;
        bool isHardware = false;
        bool isSystem = false;
        bool isUnattributed = false;
        std::optional<std::string> iconPath{};
        AppActivity activity = AppActivity::ongoing;
        bool savingsTrusted = false;
        std::optional<double> savedPctOfLife{};
        bool isRunning = false;
        std::vector<std::string> bundleIDs{};
        std::vector<std::int32_t> pids{};
        std::vector<Process> processes{};
        double watts = 0;
        double wattsLow = 0;
        std::optional<double> stretchLow{};
        std::optional<double> stretchHigh{};
        std::vector<EnergyBreakdownItem> breakdown{};

        bool operator==(const Group&) const = default;
    };

    // The one case: a grouped list.
    struct Kind {
        std::vector<Group> grouped{};
        static Kind makeGrouped(std::vector<Group> groups) { return Kind{std::move(groups)}; }
        bool isListEmpty() const { return grouped.empty(); }
        bool operator==(const Kind&) const = default;
    };

    Kind kind{};
    std::set<std::string> excludedKeys{};
    double coveredMinutes = 0;
    double periodWatts = 0;
    double horizonMinutes = 0;
    std::optional<double> poolStretchLow{};
    std::optional<double> poolStretchHigh{};

    const std::vector<Group>& groupList() const { return kind.grouped; }

    bool operator==(const ConsumptionViewModel&) const = default;
};

} // namespace vantorel
