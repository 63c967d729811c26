#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/domain/BatterySnapshot.h"
#include "core/domain/EnumText.h"
#include "core/support/Instant.h"

namespace vantorel {

// One battery reading taken as the machine goes to sleep or at a fixed delay
// after it woke. Read back as the sleep history when the system log cannot be.
struct SleepBoundarySample {
    static constexpr std::string_view table = "sleepBoundarySample";

    enum class Kind { asleep, awake };

    std::string id{};                      // makeID(measuredAt, kind, sinceWakeSeconds)
    Instant measuredAt{};
    Kind kind = Kind::asleep;
    std::optional<double> sinceWakeSeconds{}; // planned delay after the wake
    double remainingWh = 0;
    double remainingMAh = 0;
    double fullMAh = 0;
    double chargePercent = 0;
    bool onBattery = false;

    // A sample of the reading, or none without the capacities it needs.
    static std::optional<SleepBoundarySample> make(const BatterySnapshot& from, Kind kind,
                                                   std::optional<double> sinceWake);
    // "2025-03-01T06:17:45Z|awake|300"; "…|asleep|-" without a delay. The
    // delay is truncated toward zero.
    static std::string makeID(Instant at, Kind kind, std::optional<double> sinceWake);

    bool operator==(const SleepBoundarySample&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("measuredAt", r.measuredAt);
        v("kind", r.kind);
        v("sinceWakeSeconds", r.sinceWakeSeconds);
        v("remainingWh", r.remainingWh);
        v("remainingMAh", r.remainingMAh);
        v("fullMAh", r.fullMAh);
        v("chargePercent", r.chargePercent);
        v("onBattery", r.onBattery);
    }
};

template <>
struct EnumText<SleepBoundarySample::Kind> {
    static std::string_view toText(SleepBoundarySample::Kind k) {
        return k == SleepBoundarySample::Kind::asleep ? "asleep" : "awake";
    }
    static std::optional<SleepBoundarySample::Kind> fromText(std::string_view text) {
        if (text == "asleep") return SleepBoundarySample::Kind::asleep;
        if (text == "awake") return SleepBoundarySample::Kind::awake;
        return std::nullopt;
    }
};

} // namespace vantorel
