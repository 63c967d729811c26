#pragma once

namespace vantorel {

// The class of the charge.
enum class BatteryLevel { critical, low, normal };

} // namespace vantorel
