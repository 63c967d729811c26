#pragma once

#include <cstdint>

namespace vantorel {

// The small rungs counts are reduced to before they leave the machine.
struct Bucket {
    // 0 for 0 or less, then 1, 3, 10, 30, 100 each add a rung (0–5).
    static int count(std::int64_t value);
    // Weeks since installation: rungs at 2, 3, 5, 9, 14, 27, 53 (0–7).
    static int week(std::int64_t weeks);
    // 0 when the fraction is not above 0 (NaN included); otherwise 1–4 by the
    // rounded percentage (capped at 100) against 26, 51, 76.
    static int share(double fraction);
};

} // namespace vantorel
