/*
 * Gathers accessory batteries: the last HID read plus the current Bluetooth devices. These are
 * merged with remembered ones for display and saved to memory when asked. `primeWirelessDevices`
 * runs the blocking read on the serial queue and posts the result to the main executor, which
 * stores it in `hidDevices_`. `alive_` lets queued work tell whether the model still exists.
 */
#include "core/viewmodel/ConnectedDevicesModel.h"

namespace vantorel {

std::vector<WirelessDevice> ConnectedDevicesModel::current() {
    // HID devices come first and Bluetooth devices are appended; nothing is deduplicated here.
    auto devices = hidDevices_.get();
    const auto bluetooth = deps_.bluetooth.devices();
    devices.insert(devices.end(), bluetooth.begin(), bluetooth.end());
    return devices;
}

std::vector<WirelessDevice> ConnectedDevicesModel::wirelessDevices(Instant now) {
    return WirelessDeviceMemory::merge(deps_.memory.remembered(now), current(), now);
}

void ConnectedDevicesModel::primeWirelessDevices() {
    // Both the queue task and the posted task check this weak pointer before touching `this`.
    std::weak_ptr<int> alive = alive_;
    // The reader is copied into the task, so the queue task does not read `deps_`.
    auto read = deps_.readDevices;
    Executor& main = deps_.main;
    deps_.queue.async([this, alive, read, &main] {
        // An empty reader means no read happens, and `hidDevices_` keeps its last value.
        if (alive.expired() || !read) return;
        auto devices = read();
        main.post([this, alive, devices = std::move(devices)] {
            if (alive.lock()) hidDevices_.set(devices);
        });
    });
}

void ConnectedDevicesModel::rememberDevices(Instant now) {
    const auto devices = current();
    // An empty device list leaves the memory unchanged.
    if (devices.empty()) return;
    deps_.memory.remember(devices, now);
}

bool ConnectedDevicesModel::bluetoothDenied() const {
    // Without headphones opted in, or without an authorization check, Bluetooth is never reported
    // as denied.
    if (!headphonesOptedIn() || !deps_.bluetoothAuthorization) return false;
    const auto a = deps_.bluetoothAuthorization();
    return a == BluetoothAuthorization::denied || a == BluetoothAuthorization::restricted;
}

} // namespace vantorel
