/*
 * Each bucket counts how many rungs of a fixed ladder the value reaches.
 */
#include "core/analytics/Bucket.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantorel {
namespace {

template <std::size_t N>
int step(std::int64_t value, const std::array<std::int64_t, N>& ladder) {
    // Example: 12 against 1, 3, 10, 30, 100 reaches three rungs and gives 3.
    return static_cast<int>(std::count_if(ladder.begin(), ladder.end(), [&](std::int64_t rung) { return rung <= value; }));
}

} // namespace

int Bucket::count(std::int64_t value) {
    return step(value, std::array<std::int64_t, 5>{1, 3, 10, 30, 100});
}

int Bucket::week(std::int64_t weeks) {
    return step(weeks, std::array<std::int64_t, 7>{2, 3, 5, 9, 14, 27, 53});
}

int Bucket::share(double fraction) {
    if (!(fraction > 0)) return 0;
    const auto percent = static_cast<std::int64_t>(std::round(std::min(fraction, 1.0) * 100));
    // Example: 0.5 rounds to 50, which is below the first rung of 26, so share gives 1; 0.26
    // rounds to 26 and gives 2.
    return 1 + step(percent, std::array<std::int64_t, 3>{26, 51, 76});
}

} // namespace vantorel
