#pragma once

#include <filesystem>

namespace vantorel {

// Whether the battery lets the desktop set a charge limit: some system
// battery under power_supply has a charge_control_end_threshold.
struct ChargeLimitAvailability {
    // Read once for /sys and kept: the attribute comes with the driver.
    static bool isSupported();
    // Read afresh under a sysfs root (tests pass a recorded tree).
    static bool isSupportedIn(const std::filesystem::path& sysfsRoot);
};

} // namespace vantorel
