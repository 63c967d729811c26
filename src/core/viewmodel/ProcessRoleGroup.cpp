/*
 * Sums each process's `consumedFraction` into one of four slots indexed by `order(role)`, then
 * divides each slot by the total.
 */
#include "core/viewmodel/ProcessRoleGroup.h"

#include <algorithm>
#include <array>

#include "core/domain/ProcessRoleClassifier.h"

namespace vantorel {

std::vector<ProcessRoleGroup> ProcessRoleGroup::group(const std::vector<ConsumptionViewModel::Process>& processes,
                                                      std::string_view appName) {
    double total = 0;
    for (const auto& p : processes) total += p.consumedFraction;
    // Written as `!(total > 0)` so that a NaN total also yields no groups.
    if (processes.empty() || !(total > 0)) return {};

    // Four slots, one per value of `order(role)`; the indexing relies on `order` staying below 4.
    std::array<std::int64_t, 4> counts{};
    std::array<double, 4> sums{};
    for (const auto& p : processes) {
        const auto r = static_cast<std::size_t>(order(ProcessRoleClassifier::role(p.name, appName)));
        ++counts[r];
        sums[r] += p.consumedFraction;
    }
    std::vector<ProcessRoleGroup> out;
    for (auto role : allProcessRoles) { // already in sort order
        const auto r = static_cast<std::size_t>(order(role));
        // Roles without processes produce no row. Example: two roles holding 0.2 and 0.6 get
        // shares 0.25 and 0.75.
        if (counts[r] > 0) out.push_back({role, counts[r], sums[r] / total});
    }
    return out;
}

} // namespace vantorel
