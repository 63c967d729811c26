#include "core/domain/SleepEpisode.h"

namespace vantorel {

std::string SleepEpisode::makeID(Instant date, Kind kind) {
    return date.identifier() + "|" + std::string(EnumText<Kind>::toText(kind));
}

SleepEpisode SleepEpisode::make(Instant date, Kind kind, std::optional<double> seconds,
                                std::optional<std::int64_t> chargePercent, std::optional<bool> onBattery,
                                WakeReason reason, std::optional<std::string> requester) {
    return SleepEpisode{
        .id = makeID(date, kind),
        .date = date,
        .kind = kind,
        .seconds = seconds,
        .chargePercent = chargePercent,
        .onBattery = onBattery,
        .reason = reason,
        .requester = std::move(requester),
    };
}

} // namespace vantorel
