/*
 * Builds the address-to-name table from the paired list, skipping devices without an address or a
 * name and those whose trimmed name is empty; a later device with the same lower-cased address
 * replaces an earlier one.
 */
#include "core/sensors/PairedDeviceNames.h"

#include "core/support/TextFold.h"

namespace vantorel {

PairedDeviceNames::Table PairedDeviceNames::byAddress(BluetoothAuthorization authorization, PairedDeviceSource& source) {
    Table table;
    if (authorization != BluetoothAuthorization::allowedAlways) return table;
    const auto list = source.pairedDevices();
    if (!list) return table;
    for (const auto& device : *list) {
        if (!device.address) continue;
        if (!device.name) continue;
        auto name = TextFold::trimmed(*device.name);
        if (name.empty()) continue;
        table[TextFold::lowercased(*device.address)] = std::move(name);
    }
    return table;
}

} // namespace vantorel
