#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The Bluetooth central role as the battery service uses it: connecting to
// peripherals, reading one characteristic, scanning advertisements. Results
// come back through the service's callbacks. No backend is started in this
// application; tests drive the service with a recording fake.
class BluetoothCentral {
public:
    enum class State { unknown = 0, resetting = 1, unsupported = 2, unauthorized = 3, poweredOff = 4, poweredOn = 5 };

    struct Peripheral {
        std::string identifier;           // UUID text
        std::optional<std::string> name;  // as advertised, may be absent
        bool operator==(const Peripheral&) const = default;
    };

    virtual ~BluetoothCentral() = default;
    virtual State state() const = 0;
    // Peripherals already connected to the system that offer the service.
    virtual std::vector<Peripheral> connectedPeripherals(std::string_view serviceUuid) = 0;
    virtual void connect(const Peripheral& peripheral) = 0;
    virtual void cancelConnection(const Peripheral& peripheral) = 0;
    // Every peripheral, no service filter.
    virtual void scan(bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    virtual void discoverServices(const Peripheral& peripheral, std::string_view serviceUuid) = 0;
    virtual void discoverCharacteristics(const Peripheral& peripheral, std::string_view serviceUuid,
                                         std::string_view characteristicUuid) = 0;
    virtual void readValue(const Peripheral& peripheral, std::string_view serviceUuid,
                           std::string_view characteristicUuid) = 0;
};

} // namespace vantorel
