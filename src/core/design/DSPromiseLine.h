#pragma once

#include <optional>

namespace vantorel {

// The one-line promise of what quitting an application gives back: time
// left now → time left once its share of the drain is gone.
struct DSPromiseLine {
    // Worth making only when both times are known, the stretch is at least
    // 5 %, it gains at least three minutes and the two shown times differ.
    static bool isWorthShowing(std::optional<double> currentMinutes, std::optional<double> stretch);
};

} // namespace vantorel
