#pragma once

#include <cstdint>

namespace vantorel {

// The kind of one argument of a catalog text: "%@", "%d" or "%.1f".
enum class ArgKind : std::uint8_t { Text, Integer, Real };

} // namespace vantorel
