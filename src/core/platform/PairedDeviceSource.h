#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/platform/BluetoothAuthorization.h"

namespace vantorel {

// The classic Bluetooth paired-device list, with the user's names.
class PairedDeviceSource {
public:
    struct PairedDevice {
        std::optional<std::string> address;
        std::optional<std::string> name;
        bool operator==(const PairedDevice&) const = default;
    };

    virtual ~PairedDeviceSource() = default;
    virtual BluetoothAuthorization authorization() = 0;
    // No value when the list cannot be read.
    virtual std::optional<std::vector<PairedDevice>> pairedDevices() = 0;
};

} // namespace vantorel
