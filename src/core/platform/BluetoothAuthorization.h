#pragma once

namespace vantorel {

// Whether the application may use Bluetooth.
enum class BluetoothAuthorization {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    allowedAlways = 3,
};

} // namespace vantorel
