/*
 * Queries over a period's groups. Baseline groups are those flagged hardware, system or
 * unattributed. Two of them, found by fixed ids, split the baseline into CPU work without an
 * owner, graphics, and the remaining screen and system share. Each query scans the whole list on
 * every call; nothing is cached.
 */
#include "core/viewmodel/PeriodConsumption.h"

#include <algorithm>

namespace vantorel {
namespace {

// Returns a copy of the first group whose id matches, so a later duplicate is ignored; an absent
// id gives nullopt.
std::optional<PeriodConsumption::Group> firstWithID(const std::vector<PeriodConsumption::Group>& groups,
                                                    std::string_view id) {
    const auto it =
        std::find_if(groups.begin(), groups.end(), [&](const PeriodConsumption::Group& g) { return g.id == id; });
    if (it == groups.end()) return std::nullopt;
    return *it;
}

} // namespace

PeriodConsumption::Group PeriodConsumption::Group::live(const LiveConsumption::Item& item) {
    return Group{
        .id = item.id, .name = item.name, .iconPath = item.iconPath, .consumedFraction = item.consumedFraction};
}

std::vector<PeriodConsumption::Group> PeriodConsumption::baselineGroups() const {
    std::vector<Group> out;
    for (const auto& g : groups)
        if (g.isBaseline()) out.push_back(g);
    return out;
}

double PeriodConsumption::baselineFraction() const {
    double sum = 0;
    for (const auto& g : groups)
        if (g.isBaseline()) sum += g.consumedFraction;
    return sum;
}

std::optional<PeriodConsumption::Group> PeriodConsumption::cpuWithoutOwnerGroup() const {
    return firstWithID(groups, "unattributed-cpu");
}

std::optional<PeriodConsumption::Group> PeriodConsumption::unattributedGroup() const {
    return firstWithID(groups, "unattributed-gpu-ane");
}

double PeriodConsumption::screenAndSystemFraction() const {
    const auto fraction = [](const std::optional<Group>& g) { return g ? g->consumedFraction : 0.0; };
    // A missing group counts as 0, so with neither present this equals the whole baseline
    // fraction. E.g. baseline 0.30, graphics 0.05 and CPU 0.10 give 0.15.
    return baselineFraction() - fraction(unattributedGroup()) - fraction(cpuWithoutOwnerGroup());
}

} // namespace vantorel
