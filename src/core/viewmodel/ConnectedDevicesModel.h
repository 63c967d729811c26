#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/platform/BluetoothAuthorization.h"
#include "core/sensors/BluetoothBatteryService.h"
#include "core/sensors/WirelessDevice.h"
#include "core/sensors/WirelessDeviceMemory.h"
#include "core/settings/AppSettings.h"
#include "core/support/Executor.h"
#include "core/support/Instant.h"
#include "core/support/Observable.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/SystemLinks.h"

namespace vantorel {

// The batteries of connected accessories for the popover: read when the
// popover opens, remembered when it closes, merged with what was seen in the
// last seven days; and the links into the desktop's settings.
//
// Main thread, except the accessory read, which runs on `queue`.
class ConnectedDevicesModel {
public:
    struct Dependencies {
        std::function<std::vector<WirelessDevice>()> readDevices; // blocks: called on the queue
        WirelessDeviceMemory& memory;
        BluetoothBatteryService& bluetooth;
        AppSettings& settings;
        std::function<BluetoothAuthorization()> bluetoothAuthorization;
        SystemLinks& links;
        SerialQueue& queue;
        Executor& main;
    };

    explicit ConnectedDevicesModel(Dependencies dependencies) : deps_(std::move(dependencies)) {}
    ~ConnectedDevicesModel() = default;
    ConnectedDevicesModel(const ConnectedDevicesModel&) = delete;
    ConnectedDevicesModel& operator=(const ConnectedDevicesModel&) = delete;

    // The accessories last read; observers hear only of changes.
    Observable<std::vector<WirelessDevice>>& hidDevices() { return hidDevices_; }

    // Remembered and current devices merged, at `now` (the model's own now).
    std::vector<WirelessDevice> wirelessDevices(Instant now);
    // The popover opened: one accessory read on the queue.
    void primeWirelessDevices();
    // The popover closed: keeps the current devices; none leaves the memory alone.
    void rememberDevices(Instant now);

    bool headphonesOptedIn() const { return deps_.settings.headphonesOptedIn.get(); }
    void enableHeadphones() { deps_.settings.headphonesOptedIn.set(true); }
    // Bluetooth refused while headphones are opted in.
    bool bluetoothDenied() const;

    bool canOpenBatterySettings() const { return deps_.links.isAvailable(SystemLinks::Link::batterySettings); }
    void openBatterySettings() { deps_.links.open(SystemLinks::Link::batterySettings); }
    bool canOpenBluetoothPrivacySettings() const {
        return deps_.links.isAvailable(SystemLinks::Link::bluetoothPrivacySettings);
    }
    void openBluetoothPrivacySettings() { deps_.links.open(SystemLinks::Link::bluetoothPrivacySettings); }
    bool canShare() const { return deps_.links.isAvailable(SystemLinks::Link::homePage); }
    void share() { deps_.links.open(SystemLinks::Link::homePage); }

private:
    std::vector<WirelessDevice> current();

    Dependencies deps_;
    Observable<std::vector<WirelessDevice>> hidDevices_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vantorel
