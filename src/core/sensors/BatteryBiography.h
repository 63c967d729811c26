#pragma once

#include <cstdint>
#include <optional>

#include "core/domain/BatteryShutdown.h"
#include "core/domain/ChargeHistogram.h"
#include "core/platform/BatteryController.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"
#include "core/support/PropertyValue.h"

namespace vantorel {

// The battery's life story as its controller keeps it. Read on demand, apart
// from the live snapshot; every field is optional.
struct BatteryBiography {
    std::optional<std::int64_t> cycleCount{};
    std::optional<double> healthPercent{};          // measured ÷ design × 100, may exceed 100
    std::optional<std::int64_t> designCapacity{};    // mAh
    std::optional<std::int64_t> nominalCapacity{};   // mAh
    std::optional<std::int64_t> measuredCapacity{};  // mAh
    std::optional<double> averageTemperature{};      // °C
    std::optional<double> maximumTemperature{};      // °C
    std::optional<std::int64_t> totalOperatingHours{};
    std::optional<Instant> firstUsedAt{};
    std::optional<std::int64_t> designCycleCount{};
    std::optional<double> minimumTemperature{};      // °C
    std::optional<std::int64_t> dailyMaxSoc{};       // %
    std::optional<std::int64_t> dailyMinSoc{};       // %
    std::optional<std::int64_t> cellDisconnectCount{};
    std::optional<std::int64_t> permanentFailureStatus{};
    std::optional<ChargeHistogram> chargeHistogram{};
    std::optional<BatteryShutdown> lastShutdown{};

    // Never fails: a controller that is missing or unreadable gives empty().
    static BatteryBiography read(const BatteryController& controller);
    // From the controller's property dictionary.
    static BatteryBiography from(const PropertyDictionary& raw);
    static BatteryBiography empty() { return {}; }

    // The battery's age in whole months (calendar months since first use, else
    // operating hours ÷ 730.5); absent when neither gives more than 0.
    std::optional<int> lifetimeMonths(Instant now, const LocaleContext& context = LocaleContext::current()) const;
    // Nominal ÷ design × 100 when both are at least 1.
    std::optional<double> systemHealthPercent() const;
    bool hasFault() const;
    bool hasAnything() const;

    // Raw controller temperatures: above 1000 in hundredths, above 100 in
    // tenths, otherwise whole degrees.
    static double scaled(std::int64_t raw);
    // Absent or 0 is absent.
    static std::optional<double> celsius(std::optional<std::int64_t> raw);
    // 0 is 0 °C.
    static std::optional<double> celsiusAllowingZero(std::optional<std::int64_t> raw);
    // The average only when it lies between the lowest and highest present.
    static std::optional<double> plausibleAverage(std::optional<double> average, std::optional<double> lowest,
                                                  std::optional<double> highest);

    bool operator==(const BatteryBiography&) const = default;
};

} // namespace vantorel
