/*
 * Parses the battery controller's last-shutdown record and judges whether it is recent.
 */
#include "core/domain/BatteryShutdown.h"

namespace vantorel {

std::optional<BatteryShutdown> BatteryShutdown::from(const PropertyDictionary& raw) {
    const auto soc = integerProperty(raw, "ShutDownUISoc");
    if (!soc || *soc < 0 || *soc > 100) return std::nullopt;
    const auto mv = integerProperty(raw, "ShutDownVoltage");
    if (!mv || *mv <= 0) return std::nullopt;
    const auto ts = integerProperty(raw, "ShutDownTimestamp");
    // Seconds that would overflow as milliseconds are out of range too.
    if (!ts || *ts <= 0 || *ts > INT64_MAX / 1000) return std::nullopt;

    BatteryShutdown s;
    s.displayedPercent = *soc;
    // Millivolts to volts: 11400 mV reads 11.4 V. The temperature below turns 2950 hundredths into
    // 29.5 °C.
    s.packVolts = static_cast<double>(*mv) / 1000.0;
    s.happenedAt = Instant::fromMillis(*ts * 1000);
    if (auto t = integerProperty(raw, "ShutDownTemperature")) s.temperatureCelsius = static_cast<double>(*t) / 100.0;
    return s;
}

bool BatteryShutdown::isFresh(Instant now) const {
    const double age = now.secondsSince(happenedAt);
    // 2,592,000 s is 30 days; a negative age, from a stamp after now, is not fresh.
    return age >= 0.0 && age < 2'592'000.0;
}

} // namespace vantorel
