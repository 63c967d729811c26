#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/BluetoothAuthorization.h"
#include "core/platform/BluetoothCentral.h"
#include "core/sensors/AirPodsAdvertisement.h"
#include "core/sensors/WirelessDevice.h"
#include "core/support/Base64.h"
#include "core/support/Observable.h"
#include "core/support/Scheduler.h"

namespace vantorel {

// Battery levels of Bluetooth peripherals: the Battery Level characteristic of
// connected peripherals and the battery bytes of earbud advertisements.
// Nothing in the application attaches a central, so nothing is ever
// exchanged over Bluetooth and `devices` stays empty. Main thread only.
class BluetoothBatteryService {
public:
    using Peripheral = BluetoothCentral::Peripheral;
    using RawLevels = std::array<std::optional<std::int64_t>, 3>;

    static constexpr std::string_view kBatteryService = "180F";
    static constexpr std::string_view kBatteryLevel = "2A19";

    BluetoothBatteryService() = default;

    // The published readings, lowest percent first; observers hear only of changes.
    std::vector<WirelessDevice> devices() const { return devices_.get(); }
    [[nodiscard]] Subscription observeDevices(std::function<void(const std::vector<WirelessDevice>&)> cb) {
        return devices_.subscribe(std::move(cb));
    }
    // Linux asks no permission for Bluetooth.
    static BluetoothAuthorization authorization() { return BluetoothAuthorization::allowedAlways; }

    // Makes the service the delegate of a central; a scan begins when it reports powered on.
    void attach(std::shared_ptr<BluetoothCentral> central) { central_ = std::move(central); }
    // Ends any scan in progress; safe at any time, any number of times.
    void stop();

    // Told of every change of an earbud's raw levels.
    std::function<void(const AirPodsAdvertisement&, const std::string&)> onRawPair;

    // Central callbacks.
    void centralManagerDidUpdateState(BluetoothCentral& manager);
    void didConnect(BluetoothCentral& manager, const Peripheral& peripheral);
    void didFailToConnect(const Peripheral& peripheral);
    void didDiscover(const Peripheral& peripheral, const std::optional<Bytes>& manufacturerData);
    // Peripheral callbacks.
    void didDiscoverServices(BluetoothCentral& manager, const Peripheral& peripheral,
                             const std::vector<std::string>& serviceUuids);
    void didDiscoverCharacteristics(BluetoothCentral& manager, const Peripheral& peripheral,
                                    const std::string& serviceUuid, const std::vector<std::string>& characteristicUuids);
    void didUpdateValue(const Peripheral& peripheral, const std::optional<Bytes>& value);

    static std::optional<WirelessDevice> device(const AirPodsAdvertisement& advertisement,
                                                const std::optional<std::string>& name, const std::string& id);
    void noteRawPair(const AirPodsAdvertisement& advertisement, const std::string& id);

    // "180f" and the full base-UUID form name the same service.
    static bool sameUuid(std::string_view a, std::string_view b);
    // Upper-case UUID text.
    static std::string canonicalId(std::string_view identifier);

    std::size_t pendingReads() const { return reading_.size(); }
    bool hasCentral() const { return central_ != nullptr; }

private:
    void publish();

    Observable<std::vector<WirelessDevice>> devices_;
    std::shared_ptr<BluetoothCentral> central_;
    std::map<std::string, WirelessDevice> found_;
    std::map<std::string, Peripheral> reading_;
    TimerHandle deadline_;
    std::map<std::string, RawLevels> lastRawPair_;
};

} // namespace vantorel
