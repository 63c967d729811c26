#pragma once

#include <functional>
#include <optional>

#include "core/domain/BatteryHealthSample.h"
#include "core/store/AppDatabase.h"
#include "core/store/HousekeepingServiceConfig.h"
#include "core/store/HousekeepingServiceProtocol.h"

namespace vantorel {

// Keeps the store from growing without bound and records the battery's health
// once a month. At most one run an hour; called from the measuring loop only.
class HousekeepingService final : public HousekeepingServiceProtocol {
public:
    // This month's sample from the battery's lifetime figures, or none (no
    // battery, or no health figure above 0). The shell builds it from the
    // battery biography reader.
    using HealthReading = std::function<std::optional<BatteryHealthSample>(Instant now)>;
    // The sample to store given last month's: the wear rule lives above the
    // store, so the shell hands it in.
    using HealthClamp = std::function<BatteryHealthSample(const BatteryHealthSample& sample,
                                                          const std::optional<BatteryHealthSample>& previous)>;

    HousekeepingService(AppDatabase& appDatabase, HealthReading readHealth, HealthClamp clampHealth,
                        HousekeepingServiceConfig config = {});

    void cleanup(Instant date) override;

    std::optional<Instant> lastCleanupAt() const { return lastCleanupAt_; }

private:
    void recordHealthSample(Instant at);

    AppDatabase& appDatabase_;
    HealthReading readHealth_;
    HealthClamp clampHealth_;
    HousekeepingServiceConfig config_;
    std::optional<Instant> lastCleanupAt_; // none: the distant past
};

} // namespace vantorel
