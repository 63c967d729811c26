/*
 * Builds the monthly battery health record, keying it by the Gregorian year and month of the
 * measurement instant in the context's time zone.
 */
#include "core/domain/BatteryHealthSample.h"

#include <cstdio>
#include <memory>

#include <unicode/gregocal.h>

#include "core/support/Log.h"

namespace vantorel {

std::string BatteryHealthSample::monthKey(Instant at, const LocaleContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    // Always Gregorian: the key must not change with the locale's calendar.
    icu::GregorianCalendar calendar(context.icuTimeZone().release(), icu::Locale::getRoot(), status);
    int year = 0, month = 0;
    if (U_SUCCESS(status)) {
        calendar.setTime(static_cast<UDate>(at.millis()), status);
        const int y = calendar.get(UCAL_EXTENDED_YEAR, status);
        // UCAL_MONTH counts from 0, hence the +1; UCAL_EXTENDED_YEAR is a signed year not split
        // into eras.
        const int m = calendar.get(UCAL_MONTH, status) + 1;
        if (U_SUCCESS(status)) {
            year = y;
            month = m;
        }
    }
    if (U_FAILURE(status)) logger("Records")->warn("month key: calendar failed ({})", u_errorName(status));
    char buf[32];
    // After a calendar failure the warning is logged and year and month stay 0, giving "0000-00".
    std::snprintf(buf, sizeof buf, "%04d-%02d", year, month);
    return buf;
}

std::optional<BatteryHealthSample> BatteryHealthSample::from(std::optional<double> healthPercent,
                                                             std::optional<std::int64_t> cycleCount,
                                                             std::optional<double> systemHealthPercent, Instant now,
                                                             const LocaleContext& context) {
    // Written as !(x > 0) so that a NaN percentage is rejected too.
    if (!healthPercent || !(*healthPercent > 0)) return std::nullopt;
    return BatteryHealthSample{
        .id = monthKey(now, context),
        .measuredAt = now,
        .healthPercent = *healthPercent,
        .cycleCount = cycleCount,
        .systemHealthPercent = systemHealthPercent,
    };
}

} // namespace vantorel
