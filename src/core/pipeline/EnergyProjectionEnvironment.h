/*
 * Inputs to EnergyProjectionService::calculate beyond the battery reading and process list: floor
 * estimate, display state, counters, managed power and a session anchor.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "core/domain/EnergyWindow.h"
#include "core/pipeline/FloorEstimator.h"
#include "core/sensors/DisplayState.h"
#include "core/sensors/ManagedPowerProvider.h"

namespace vantorel {

// The context of one accounted sample.
struct EnergyProjectionEnvironment {
    FloorEstimator::Estimate floor;
    DisplayState display;
    std::uint64_t activityNJ = 0;
    std::uint64_t coalitionRemainderNJ = 0;
    bool coalitionMeasured = false;
    // Set after missed samples: the window turns invalid and the previous window is not extended.
    bool precededByGap = false;
    std::optional<ManagedPowerProvider::Sample> managed;
    std::optional<EnergyWindow> sessionAnchor;
};

} // namespace vantorel
