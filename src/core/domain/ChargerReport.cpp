/*
 * Builds a ChargerReport from the charger property dictionary.
 */
#include "core/domain/ChargerReport.h"

namespace vantorel {

std::optional<ChargerReport> ChargerReport::from(const PropertyDictionary* chargerData) {
    if (!chargerData) return std::nullopt;
    const auto& d = *chargerData;
    const auto notCharging = integerProperty(d, "NotChargingReason");
    const auto inhibit = integerProperty(d, "ChargerInhibitReason");
    // A null dictionary, or a missing NotChargingReason or ChargerInhibitReason, yields nothing.
    // The other three codes fall back to 0, so a partial dictionary still gives a report.
    if (!notCharging || !inhibit) return std::nullopt;
    ChargerReport r;
    r.notChargingReason = *notCharging;
    r.inhibitReason = *inhibit;
    r.slowChargingReason = integerProperty(d, "SlowChargingReason").value_or(0);
    r.thermallyLimitedSeconds = integerProperty(d, "TimeChargingThermallyLimited").value_or(0);
    r.chargingCurrentMA = integerProperty(d, "ChargingCurrent").value_or(0);
    return r;
}

} // namespace vantorel
