/*
 * Builds the battery's history from the controller's property dictionary and derives its age and
 * health from it. read falls back to an empty record when the controller gives no properties. from
 * reads counts and capacities at the top level, temperatures and operating hours from LifetimeData
 * (top level first, else inside BatteryData), and daily charge bounds from BatteryData. Raw
 * temperatures pass through scaled, which picks their unit by size. lifetimeMonths tries calendar
 * months through ICU before falling back to operating hours.
 */
#include "core/sensors/BatteryBiography.h"

#include <cmath>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>

namespace vantorel {

BatteryBiography BatteryBiography::read(const BatteryController& controller) {
    auto props = controller.properties();
    if (!props) return empty();
    return from(*props);
}

BatteryBiography BatteryBiography::from(const PropertyDictionary& raw) {
    BatteryBiography b;
    b.cycleCount = integerProperty(raw, "CycleCount");
    b.designCapacity = integerProperty(raw, "DesignCapacity");
    b.nominalCapacity = integerProperty(raw, "NominalChargeCapacity");
    b.measuredCapacity = integerProperty(raw, "AppleRawMaxCapacity");
    // The measured capacity falls back to the nominal one. Design 5000 and measured 4600 give
    // 92.0; a measured value above design gives over 100.
    if (!b.measuredCapacity) b.measuredCapacity = b.nominalCapacity;
    if (b.designCapacity && b.measuredCapacity && *b.designCapacity >= 1 && *b.measuredCapacity >= 1)
        b.healthPercent = static_cast<double>(*b.measuredCapacity) / static_cast<double>(*b.designCapacity) * 100.0;

    const PropertyDictionary* batteryData = dictionaryProperty(raw, "BatteryData");
    const PropertyDictionary* lifetime = dictionaryProperty(raw, "LifetimeData");
    if (!lifetime && batteryData) lifetime = dictionaryProperty(*batteryData, "LifetimeData");
    if (lifetime) {
        // Only the minimum treats 0 as a reading; a 0 maximum or average counts as absent.
        b.minimumTemperature = celsiusAllowingZero(integerProperty(*lifetime, "MinimumTemperature"));
        b.maximumTemperature = celsius(integerProperty(*lifetime, "MaximumTemperature"));
        // An average outside the present bounds is dropped: minimum 10, maximum 40 and average 55
        // give none.
        b.averageTemperature = plausibleAverage(celsius(integerProperty(*lifetime, "AverageTemperature")),
                                                b.minimumTemperature, b.maximumTemperature);
        b.totalOperatingHours = integerProperty(*lifetime, "TotalOperatingTime");
    }
    if (auto first = integerProperty(raw, "DateOfFirstUse"); first && *first >= 1)
        b.firstUsedAt = Instant::fromSeconds(static_cast<double>(*first));
    b.designCycleCount = integerProperty(raw, "DesignCycleCount9C");
    if (auto* shutdown = dictionaryProperty(raw, "BatteryShutdownReason")) b.lastShutdown = BatteryShutdown::from(*shutdown);
    b.cellDisconnectCount = integerProperty(raw, "BatteryCellDisconnectCount");
    b.permanentFailureStatus = integerProperty(raw, "PermanentFailureStatus");
    if (batteryData) {
        b.dailyMaxSoc = integerProperty(*batteryData, "DailyMaxSoc");
        b.dailyMinSoc = integerProperty(*batteryData, "DailyMinSoc");
    }
    std::optional<Bytes> blob;
    if (lifetime)
        if (auto* bytes = bytesProperty(*lifetime, "TimeAtHighSoc")) blob = *bytes;
    b.chargeHistogram = ChargeHistogram::from(blob, b.totalOperatingHours);
    return b;
}

std::optional<int> BatteryBiography::lifetimeMonths(Instant now, const LocaleContext& context) const {
    if (firstUsedAt && *firstUsedAt <= now) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> calendar(
            icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuLocale(), status));
        if (U_SUCCESS(status) && calendar) {
            calendar->setTime(static_cast<UDate>(firstUsedAt->millis()), status);
            // fieldDifference counts whole months from first use to now: 15 January to 14 March
            // gives 1. A zero result falls through to operating hours.
            const int months = calendar->fieldDifference(static_cast<UDate>(now.millis()), UCAL_MONTH, status);
            if (U_SUCCESS(status) && months > 0) return months;
        }
    }
    if (totalOperatingHours && *totalOperatingHours >= 1) {
        // 730.5 hours is a 365.25-day year over twelve months; 2000 hours gives 2.74, truncated to
        // 2.
        const auto months = static_cast<std::int64_t>(static_cast<double>(*totalOperatingHours) / 730.5);
        if (months > 0) return static_cast<int>(std::min<std::int64_t>(months, INT32_MAX));
    }
    return std::nullopt;
}

std::optional<double> BatteryBiography::systemHealthPercent() const {
    if (!nominalCapacity || !designCapacity || *nominalCapacity < 1 || *designCapacity < 1) return std::nullopt;
    return static_cast<double>(*nominalCapacity) / static_cast<double>(*designCapacity) * 100.0;
}

bool BatteryBiography::hasFault() const {
    return cellDisconnectCount.value_or(0) > 0 || permanentFailureStatus.value_or(0) > 0;
}

bool BatteryBiography::hasAnything() const {
    return cycleCount.has_value() || healthPercent.has_value() || averageTemperature.has_value();
}

double BatteryBiography::scaled(std::int64_t raw) {
    // 3012 gives 30.12, 301 gives 30.1, and 30 stays 30.
    if (raw > 1000) return static_cast<double>(raw) / 100.0;
    if (raw > 100) return static_cast<double>(raw) / 10.0;
    return static_cast<double>(raw);
}

std::optional<double> BatteryBiography::celsius(std::optional<std::int64_t> raw) {
    if (!raw || *raw == 0) return std::nullopt;
    return scaled(*raw);
}

std::optional<double> BatteryBiography::celsiusAllowingZero(std::optional<std::int64_t> raw) {
    if (!raw) return std::nullopt;
    return scaled(*raw);
}

std::optional<double> BatteryBiography::plausibleAverage(std::optional<double> average, std::optional<double> lowest,
                                                         std::optional<double> highest) {
    if (!average) return std::nullopt;
    if (lowest && *lowest > *average) return std::nullopt;
    if (highest && *highest < *average) return std::nullopt;
    return average;
}

} // namespace vantorel
