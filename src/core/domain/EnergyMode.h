#pragma once

namespace vantorel {

// The energy mode set for the current power source.
enum class EnergyMode { automatic, low, high };

} // namespace vantorel
