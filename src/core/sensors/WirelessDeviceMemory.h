#pragma once

#include <vector>

#include "core/sensors/WirelessDevice.h"
#include "core/support/Instant.h"
#include "core/support/Preferences.h"

namespace vantorel {

// Remembers every device seen in the last seven days with its last reading,
// under "vantorel.wirelessDevices", and merges remembered and current
// readings into the display order.
class WirelessDeviceMemory {
public:
    static constexpr const char* kKey = "vantorel.wirelessDevices";
    static constexpr double kFreshSeconds = 604800.0;
    // A stored list larger than this is not read.
    static constexpr std::size_t kMaxStoredBytes = 1 << 20;

    explicit WirelessDeviceMemory(Preferences& defaults) : defaults_(defaults) {}

    // The stored devices still fresh at now; empty when nothing readable is stored.
    std::vector<WirelessDevice> remembered(Instant now) const;
    // Merges the current devices into the stored list and writes it back.
    void remember(const std::vector<WirelessDevice>& devices, Instant now);

    // Devices seen now first, then the remembered ones, each in display order.
    static std::vector<WirelessDevice> merge(const std::vector<WirelessDevice>& remembered,
                                             const std::vector<WirelessDevice>& current, Instant now);
    // Lowest battery first; at equal charge by lower-cased name.
    static bool order(const WirelessDevice& a, const WirelessDevice& b);

private:
    static std::vector<WirelessDevice> fresh(const std::vector<WirelessDevice>& devices, Instant now);
    Preferences& defaults_;
};

} // namespace vantorel
