#pragma once

#include <limits>

namespace vantorel::testing_support {

// The values a reading can take when a source misbehaves.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace vantorel::testing_support
