#pragma once

#include <cstdint>
#include <string>

#include "core/support/Instant.h"

namespace vantorel {

// What quitting an application measurably saved, as shown to the user.
struct QuitReceipt {
    std::string appName{};
    double deltaWatts = 0;          // 0 when nothing was measured
    std::int64_t minutesGained = 0;
    bool isolated = false;
    Instant computedAt{};
    bool refused = false;           // the application did not quit
    std::int64_t promisedMinutes = 0;
    std::int64_t promisedMinutesLow = 0;
    std::int64_t promisedMinutesHigh = 0;

    bool operator==(const QuitReceipt&) const = default;
};

} // namespace vantorel
