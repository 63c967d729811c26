#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/ProcessRole.h"
#include "core/viewmodel/ConsumptionViewModel.h"

namespace vantorel {

// One row per role of an application's processes, with its share of the
// application's energy.
struct ProcessRoleGroup {
    ProcessRole role = ProcessRole::other;
    std::int64_t processCount = 0;
    double share = 0;

    std::string_view id() const { return rawValue(role); }
    std::string title() const { return vantorel::title(role); }

    // Groups in role order; none when the fractions add up to 0 or less.
    static std::vector<ProcessRoleGroup> group(const std::vector<ConsumptionViewModel::Process>& processes,
                                               std::string_view appName);

    bool operator==(const ProcessRoleGroup&) const = default;
};

} // namespace vantorel
