#pragma once

#include <string>
#include <string_view>

#include "core/platform/PairedDeviceSource.h"

namespace vantorel {

// BlueZ's paired devices with their aliases, from "bluetoothctl devices
// Paired" under a short time bound (the tool waits forever when bluetoothd is
// not running). Linux asks no permission for this: always allowed.
class BluetoothctlPairedDevices final : public PairedDeviceSource {
public:
    explicit BluetoothctlPairedDevices(std::string program = "/usr/bin/bluetoothctl");

    BluetoothAuthorization authorization() override { return BluetoothAuthorization::allowedAlways; }
    std::optional<std::vector<PairedDevice>> pairedDevices() override;

    // "Device AA:BB:CC:DD:EE:FF Name" lines; colour codes and prompts are ignored.
    static std::vector<PairedDevice> parse(std::string_view text);

private:
    std::string program_;
};

} // namespace vantorel
