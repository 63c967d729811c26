#pragma once

#include <vector>

#include "core/pipeline/EnergyProjectionServiceProtocol.h"

namespace vantorel {

// Accounts one sample on battery into its 90-second window; a sample whose
// interval began in the previous slot gives that slot's window its part.
// Keeps no state: the open window goes in and the updated copy comes out.
class EnergyProjectionService final : public EnergyProjectionServiceProtocol {
public:
    std::optional<EnergyProjectionResult> calculate(Instant date, double deltaTime, const BatterySnapshot& battery,
                                                    const std::vector<ProcessUsageSnapshot>& processes,
                                                    const std::optional<EnergyWindow>& existingWindow,
                                                    const EnergyProjectionEnvironment& environment) const override;
    // The process list pruned with relief 1, marked completed.
    EnergyWindow finalize(const EnergyWindow& window) const override;

    // Keeps the records holding at least 1e-4 ÷ relief of the energy or GPU energy.
    static std::vector<ProcessEnergy> prune(const std::vector<ProcessEnergy>& items, double relief);
    static std::vector<ProcessEnergy> prune(std::vector<ProcessEnergy>&& items, double relief);
    static double average(double mean, std::int32_t count, double value);
    // Adds without overflowing: the largest value is kept instead of wrapping.
    static std::int64_t saturatingAdd(std::int64_t a, std::uint64_t b);
};

} // namespace vantorel
