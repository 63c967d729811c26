#pragma once

#include <map>
#include <string>

#include "core/platform/BluetoothAuthorization.h"
#include "core/platform/PairedDeviceSource.h"

namespace vantorel {

// The user's own names of paired Bluetooth devices, by lower-cased address.
struct PairedDeviceNames {
    using Table = std::map<std::string, std::string>;
    // Empty unless the authorization is allowedAlways; the list is not even
    // read otherwise.
    static Table byAddress(BluetoothAuthorization authorization, PairedDeviceSource& source);
};

} // namespace vantorel
