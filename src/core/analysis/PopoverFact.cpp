#include "core/analysis/PopoverFact.h"

namespace vantorel {

const std::array<PopoverFact::Kind, 11>& PopoverFact::allKinds() {
    static const std::array<Kind, 11> kinds{Kind::capacity,    Kind::wearStanding, Kind::shutdown,
                                            Kind::osChange,    Kind::lastRun,      Kind::lastRunTop,
                                            Kind::lifeSpan,    Kind::periodTotal,  Kind::periodPerDay,
                                            Kind::periodTop,   Kind::periodBaseline};
    return kinds;
}

std::string_view PopoverFact::rawValue(Kind kind) {
    switch (kind) {
    case Kind::capacity: return "capacity";
    case Kind::wearStanding: return "wearStanding";
    case Kind::shutdown: return "shutdown";
    case Kind::osChange: return "osChange";
    case Kind::lastRun: return "lastRun";
    case Kind::lastRunTop: return "lastRunTop";
    case Kind::lifeSpan: return "lifeSpan";
    case Kind::periodTotal: return "periodTotal";
    case Kind::periodPerDay: return "periodPerDay";
    case Kind::periodTop: return "periodTop";
    case Kind::periodBaseline: return "periodBaseline";
    }
    return "capacity";
}

std::optional<PopoverFact::Kind> PopoverFact::kindFromRaw(std::string_view raw) {
    for (auto k : allKinds())
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

} // namespace vantorel
