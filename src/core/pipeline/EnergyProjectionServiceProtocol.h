/*
 * Interface for accounting battery samples into fixed windows: calculate returns the updated open
 * window and, when a new slot begins, the previous one completed.
 */
#pragma once

#include <optional>
#include <vector>

#include "core/domain/BatterySnapshot.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/ProcessUsageSnapshot.h"
#include "core/pipeline/EnergyProjectionEnvironment.h"
#include "core/pipeline/EnergyProjectionResult.h"

namespace vantorel {

class EnergyProjectionServiceProtocol {
public:
    virtual ~EnergyProjectionServiceProtocol() = default;
    // Absent when the sample is refused (interval outside 1...40 s, no or too low discharge rate).
    virtual std::optional<EnergyProjectionResult> calculate(Instant date, double deltaTime,
                                                            const BatterySnapshot& battery,
                                                            const std::vector<ProcessUsageSnapshot>& processes,
                                                            const std::optional<EnergyWindow>& existingWindow,
                                                            const EnergyProjectionEnvironment& environment) const = 0;
    // Prunes the window's process records and marks it completed; calculate applies it to every
    // window it returns as completed.
    virtual EnergyWindow finalize(const EnergyWindow& window) const = 0;
};

} // namespace vantorel
