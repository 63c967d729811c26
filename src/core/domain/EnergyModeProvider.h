#pragma once

#include <filesystem>
#include <optional>

#include "core/domain/EnergyMode.h"
#include "core/support/PropertyValue.h"

namespace vantorel {

// Tells whether a low- or high-power mode is set. On Linux the mode is the
// power-profiles daemon's persisted profile (one for every power source):
// "power-saver" reads as a profile with "LowPowerMode" 1, "performance" as one
// with "HighPowerMode" 1. The file is read again on every call.
class EnergyModeProvider {
public:
    // root: the file-system root the state file is found under ("/" normally;
    // a fixture tree in tests).
    explicit EnergyModeProvider(std::filesystem::path root = "/");

    EnergyMode mode(bool isOnBattery) const;

    // The rule: the system-wide low-power flag, then "LowPowerMode", then
    // "HighPowerMode" (numbers whose integer value is 1), else automatic.
    static EnergyMode mode(const PropertyDictionary* profile, bool isLowPowerActive);

    // The profile of one power source, or nothing when the state is unreadable.
    std::optional<PropertyDictionary> profile(bool isOnBattery) const;

private:
    std::filesystem::path stateFile_{};
};

} // namespace vantorel
