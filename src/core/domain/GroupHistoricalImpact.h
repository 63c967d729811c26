/*
 * Aggregates one application group's energy over a period of stored windows. It carries totals and
 * shares, estimated savings and their ranges, its processes and their identities, a breakdown, and
 * display details. isActive derives liveness from the processes, and a compile-time check keeps
 * the type conforming to HistoricalImpact.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/AppActivity.h"
#include "core/domain/EnergyBreakdownItem.h"
#include "core/domain/HistoricalImpact.h"
#include "core/domain/ProcessHistoricalImpact.h"
#include "core/platform/ProcessIdentity.h"

namespace vantorel {

// One application group over a period of stored windows.
struct GroupHistoricalImpact {
    std::string key{};
    std::string name{};
    double consumedWh = 0;
    double consumedPct = 0;            // percent 0–100
    double appEnergyPct = 0;
    double equivalentMinutes = 0;
    std::optional<double> savedMinutes{};
    std::optional<double> savedMinutesHigh{};
    std::optional<double> impactMinutes{};
    double periodMinutes = 0;
    std::vector<ProcessHistoricalImpact> processHistoricalImpacts{};
    std::vector<std::string> bundleIDs{};
    std::vector<std::int32_t> pids{};
    std::vector<ProcessIdentity> identities{}; // each of pids as sampled: what a quit may signal
    bool isHardware = false;
    bool isSystem = false;
    bool isUnattributed = false;
    std::optional<std::string> iconPath{};
    AppActivity activity = AppActivity::ongoing;
    bool savingsTrusted = false;
    std::optional<double> savedPctOfLife{};
    double watts = 0;
    double wattsLow = 0;
    std::optional<double> stretchLow{};
    std::optional<double> stretchHigh{};
    std::vector<EnergyBreakdownItem> breakdown{};

    // True when any process is active; an empty process list gives false.
    bool isActive() const {
        return std::any_of(processHistoricalImpacts.begin(), processHistoricalImpacts.end(),
                           [](const ProcessHistoricalImpact& p) { return p.isActive; });
    }

    bool operator==(const GroupHistoricalImpact&) const = default;
};

// Compilation fails here if the type stops satisfying the HistoricalImpact concept.
static_assert(HistoricalImpact<GroupHistoricalImpact>);

} // namespace vantorel
