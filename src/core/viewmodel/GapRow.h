#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/analysis/SessionGap.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// One gap between two sessions in the journal: what the machine did, how
// long, from when to when, and how the charge moved across it.
struct GapRow {
    struct Presentation {
        std::string symbol{};
        std::string title{};
        std::string subtitle{};
        bool operator==(const Presentation&) const = default;
    };

    static Presentation presentation(const SessionGap& gap, std::optional<double> measuredSleepSeconds,
                                     std::optional<std::int64_t> adapterWatts,
                                     const LocaleContext& context = LocaleContext::current());
    // The measured sleep when known, else the gap's displayed seconds.
    static double sleepShown(const SessionGap& gap, std::optional<double> measured);
    static std::string moment(Instant date, bool crossesMidnight,
                              const LocaleContext& context = LocaleContext::current());
    // "+5%", "0%" or "−7%" (U+2212).
    static std::string delta(const SessionGap& gap);
    static std::string chargeChange(const SessionGap& gap);
};

} // namespace vantorel
