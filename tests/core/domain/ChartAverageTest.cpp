/*
 * Checks how ChartAverage picks its watts, taking the measured value first and the drawn value as
 * fallback, and places them as a fraction of a ceiling.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/domain/ChartAverage.h"

namespace vantorel {
namespace {

TEST(ChartAverage, MeasuredFirstThenDrawnClampedToTheCeiling) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::optional<double> measured, drawn, ceiling;
        std::optional<double> watts, fraction;
    };
    // Measured 4 under ceiling 8 gives 0.5. Measured 0 counts as missing, so drawn 6 gives 0.75. A
    // reading of 12 over a ceiling of 8 keeps 12 W but clamps the fraction to 1. No ceiling or a
    // zero ceiling keeps the watts without a fraction, an infinite average has no fraction, and an
    // infinite ceiling gives 0.
    const Case cases[] = {
        {"measured wins", 4, 6, 8, 4, 0.5},
        {"measured 0 falls back to drawn", 0, 6, 8, 6, 0.75},
        {"no measured", std::nullopt, 6, 8, 6, 0.75},
        {"above the ceiling", 12, 6, 8, 12, 1},
        {"no ceiling: a value, no position", 4, 6, std::nullopt, 4, std::nullopt},
        {"ceiling 0", 4, 6, 0, 4, std::nullopt},
        {"nothing", std::nullopt, std::nullopt, 8, std::nullopt, std::nullopt},
        {"infinite ceiling", 4, 6, inf, 4, 0},
        {"infinite average", inf, 6, 8, inf, std::nullopt},
    };
    for (const auto& c : cases) {
        const ChartAverage a(c.measured, c.drawn, c.ceiling);
        EXPECT_EQ(a.watts, c.watts) << c.what;
        EXPECT_EQ(a.fraction, c.fraction) << c.what;
    }
}

} // namespace
} // namespace vantorel
