/*
 * Decides whether any system battery in sysfs offers a charge_control_end_threshold, checking each
 * power_supply entry in turn.
 */
#include "core/platform/linux/ChargeLimitAvailability.h"

#include <optional>
#include <string>

#include "core/platform/linux/SysfsText.h"

namespace vantorel {

bool ChargeLimitAvailability::isSupported() {
    // A function-local static: the first call reads /sys, and every later call, from any thread,
    // returns that same answer.
    static const bool supported = isSupportedIn("/sys");
    return supported;
}

bool ChargeLimitAvailability::isSupportedIn(const std::filesystem::path& sysfsRoot) {
    for (const auto& dir : SysfsText::entries(sysfsRoot / "class" / "power_supply")) {
        if (SysfsText::attr(dir / "type") != std::optional<std::string>("Battery")) continue;
        // Peripherals report scope Device; their thresholds are not the laptop's.
        if (SysfsText::attr(dir / "scope") == std::optional<std::string>("Device")) continue;
        if (SysfsText::integer(dir / "charge_control_end_threshold")) return true;
    }
    return false;
}

} // namespace vantorel
