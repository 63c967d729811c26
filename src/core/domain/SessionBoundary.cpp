#include "core/domain/SessionBoundary.h"

namespace vantorel {

std::optional<SessionBoundary::Reason> SessionBoundary::boundary(const Observation& from, const Observation& to) {
    const double elapsed = to.date.secondsSince(from.date);
    const double uptimeGain = to.uptime - from.uptime;
    if (uptimeGain < 0) return Reason::reboot;
    if (elapsed - uptimeGain > 300) return Reason::sleep;
    if (elapsed <= 120) {
        const bool bothOnBattery = from.isOnBattery == true && to.isOnBattery == true;
        if (!bothOnBattery && from.packWh && to.packWh && *to.packWh - *from.packWh > 0.3) return Reason::adapter;
    } else {
        if (from.packMAh && to.packMAh && to.fullMAh && *to.fullMAh > 0 &&
            (*to.packMAh - *from.packMAh) / *to.fullMAh > 0.02)
            return Reason::adapter;
    }
    if (elapsed > 7200) return Reason::staleGap;
    return std::nullopt;
}

} // namespace vantorel
