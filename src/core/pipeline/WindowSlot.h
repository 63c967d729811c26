#pragma once

#include <string>

#include "core/support/Instant.h"

namespace vantorel {

// Energy windows cover 90-second slots of wall-clock time starting at
// multiples of 90 s since 1970-01-01 UTC, named by the slot start.
struct WindowSlot {
    static constexpr std::int64_t seconds = 90;

    static Instant start(Instant date) {
        const std::int64_t t = date.millis();
        const std::int64_t slotMs = seconds * 1000;
        std::int64_t q = t / slotMs;
        if (t % slotMs != 0 && t < 0) --q; // floor, also before 1970
        return Instant::fromMillis(q * slotMs);
    }
    // "2024-05-01T12:34:30Z"; windows are matched by comparing these texts.
    static std::string identifier(Instant date) { return start(date).identifier(); }
};

} // namespace vantorel
