#pragma once

#include <cstdint>
#include <optional>

#include "core/domain/AdapterPassport.h"
#include "core/domain/BatteryHealth.h"
#include "core/domain/ChargerReport.h"
#include "core/domain/EnergyMode.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"

namespace vantorel {

// One reading of the battery controller and the adapter. Every optional field
// is absent when its source is missing or implausible. No equality: two
// readings are never the same reading.
struct BatterySnapshot {
    Uuid snapshotID{};
    Instant timestamp{};
    std::optional<double> power{};            // W, signed: > 0 while the pack takes charge
    double chargePercent = 0;               // current ÷ maximum capacity × 100, unclamped
    std::optional<double> dischargeRate{};    // W, magnitude while discharging
    std::optional<double> timeRemainingMin{}; // only when positive
    std::optional<bool> isOnBattery{};
    std::optional<double> packWatts{};
    std::optional<bool> isFullyCharged{};
    std::optional<double> timeToFullMin{};
    std::optional<double> remainingWh{};      // held capacity, never rises on battery
    std::optional<double> rawRemainingWh{};
    std::optional<double> rawRemainingMAh{};
    std::optional<double> fullChargeMAh{};
    double uptime = 0;                      // s
    std::optional<BatteryHealth> health{};
    std::optional<std::int64_t> adapterWatts{};
    std::optional<AdapterPassport> adapterPassport{};
    std::optional<double> systemLoadWatts{};       // 1…180 W
    std::optional<double> adapterDeliveredWatts{}; // 1…300 W
    std::optional<Instant> measuredSince{};        // start of the gauge window
    std::optional<ChargerReport> charger{};
    EnergyMode energyMode = EnergyMode::automatic;
};

} // namespace vantorel
