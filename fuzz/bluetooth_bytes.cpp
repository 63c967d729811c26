// Advertisement manufacturer data and Battery Level characteristic values.
#include <span>

#include "core/sensors/AirPodsAdvertisement.h"
#include "core/sensors/BluetoothBatteryService.h"

using namespace vantorel;

// The same bytes are parsed as manufacturer data and then fed to the service both as discovery
// data and as a characteristic value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)AirPodsAdvertisement::fromManufacturerData(std::span<const std::uint8_t>(data, size));
    // Static, so state left by earlier inputs can carry into later ones.
    static BluetoothBatteryService service;
    // One fixed peripheral receives every input.
    const BluetoothCentral::Peripheral peripheral{"2F0C5A4E-0000-4000-8000-00000000000A", std::string("Buds")};
    const Bytes bytes(data, data + size);
    service.didDiscover(peripheral, bytes);
    service.didUpdateValue(peripheral, bytes);
    (void)service.devices();
    return 0;
}
