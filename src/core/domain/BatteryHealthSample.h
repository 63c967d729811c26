#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The monthly record of the battery's health; one per local calendar month.
struct BatteryHealthSample {
    static constexpr std::string_view table = "batteryHealthSample";

    std::string id{};                 // monthKey of measuredAt, e.g. "2025-03"
    Instant measuredAt{};
    double healthPercent = 0;         // > 0
    std::optional<std::int64_t> cycleCount{};
    std::optional<double> systemHealthPercent{};

    // "yyyy-MM" of the instant in the Gregorian calendar of the context's time
    // zone, whatever calendar the locale prefers.
    static std::string monthKey(Instant at, const LocaleContext& context = LocaleContext::current());

    // A sample of the battery's lifetime figures, or none when the health
    // percentage is absent or not above 0.
    static std::optional<BatteryHealthSample> from(std::optional<double> healthPercent,
                                                   std::optional<std::int64_t> cycleCount,
                                                   std::optional<double> systemHealthPercent, Instant now,
                                                   const LocaleContext& context = LocaleContext::current());
    // The same from a battery biography (anything with healthPercent,
    // cycleCount and systemHealthPercent).
    template <class Biography>
    static std::optional<BatteryHealthSample> from(const Biography& biography, Instant now,
                                                   const LocaleContext& context = LocaleContext::current()) {
        std::optional<double> system;
        if constexpr (requires { biography.systemHealthPercent(); }) system = biography.systemHealthPercent();
        else system = biography.systemHealthPercent;
        return from(biography.healthPercent, biography.cycleCount, system, now, context);
    }

    bool operator==(const BatteryHealthSample&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("measuredAt", r.measuredAt);
        v("healthPercent", r.healthPercent);
        v("cycleCount", r.cycleCount);
        v("systemHealthPercent", r.systemHealthPercent);
    }
};

} // namespace vantorel
