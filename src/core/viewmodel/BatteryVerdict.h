#pragma once

namespace vantorel {

// How hard the machine is drawing on the battery.
enum class BatteryVerdict { light, normal, heavy, unknown };

} // namespace vantorel
