#pragma once

namespace vantorel {

// The confirmed source of power.
enum class PowerSource { battery, ac };

} // namespace vantorel
