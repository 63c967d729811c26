/*
 * Turns the platform's accessory property lists into WirelessDevice readings, using the paired
 * Bluetooth names where an address matches. devices asks the accessory source once per call and
 * asks the paired source only when some entry carries an address. device validates one property
 * list and builds a reading from it. Results are stably sorted by charge.
 */
#include "core/sensors/WirelessDeviceProvider.h"

#include <algorithm>
#include <cmath>

#include "core/platform/linux/BluetoothctlPairedDevices.h"
#include "core/platform/linux/LinuxAccessorySource.h"
#include "core/support/TextFold.h"

namespace vantorel {

// The default pairs the Linux power_supply source with bluetoothctl's paired list.
WirelessDeviceProvider::WirelessDeviceProvider()
    : WirelessDeviceProvider(std::make_shared<LinuxAccessorySource>(), std::make_shared<BluetoothctlPairedDevices>()) {}

WirelessDeviceProvider::WirelessDeviceProvider(std::shared_ptr<AccessoryBatterySource> accessories,
                                               std::shared_ptr<PairedDeviceSource> paired)
    : accessories_(std::move(accessories)), paired_(std::move(paired)) {}

std::optional<WirelessDevice> WirelessDeviceProvider::device(const PropertyDictionary& p,
                                                             const PairedDeviceNames::Table& names) {
    const auto percent = truncatedIntegerProperty(p, "BatteryPercent");
    // The percent is truncated to an integer first; anything outside 0 to 100, or missing, skips
    // the entry.
    if (!percent || *percent < 0 || *percent > 100) return std::nullopt;
    const auto* product = stringProperty(p, "Product");
    if (!product) return std::nullopt;
    const auto productName = TextFold::trimmed(*product);
    // A Product made only of whitespace counts as missing.
    if (productName.empty()) return std::nullopt;

    WirelessDevice d;
    const auto* address = stringProperty(p, "DeviceAddress");
    // The id comes from the address, then the serial number, then the product name, so entries
    // without either identifier share an id when their names match.
    if (address) d.id = *address;
    else if (const auto* serial = stringProperty(p, "SerialNumber")) d.id = *serial;
    else d.id = productName;

    d.name = productName;
    if (address) {
        // The names table is keyed by lower-cased address, so the lookup folds the address too.
        if (const auto it = names.find(TextFold::lowercased(*address)); it != names.end()) {
            d.name = it->second;
            // The product name is kept as the model only when the paired name really differs;
            // "magic mouse" against "Magic Mouse" sets no model.
            if (!TextFold::equalIgnoringCase(it->second, productName)) d.model = productName;
        }
    }
    // The kind comes from the product name, not the paired name the user may have changed.
    d.kind = WirelessDevice::Kind::hid(productName);
    const auto* transport = stringProperty(p, "Transport");
    // Case-insensitive, so "usb" also counts as charging; a missing Transport means not charging.
    d.isCharging = transport && TextFold::uppercased(*transport) == "USB";
    d.percent = *percent;
    return d;
}

std::vector<WirelessDevice> WirelessDeviceProvider::devices() const {
    const auto entries = accessories_->entries();
    // An unavailable source gives an empty list, the same as having no accessories.
    if (!entries) return {};
    // The paired list is only worth asking for when an entry has an address.
    const bool anyAddress = std::any_of(entries->begin(), entries->end(),
                                        [](const PropertyDictionary& p) { return stringProperty(p, "DeviceAddress"); });
    PairedDeviceNames::Table names;
    // byAddress is given the source's authorization state together with the source.
    if (anyAddress) names = PairedDeviceNames::byAddress(paired_->authorization(), *paired_);

    std::vector<WirelessDevice> out;
    for (const auto& properties : *entries)
        if (auto d = device(properties, names)) out.push_back(std::move(*d));
    std::stable_sort(out.begin(), out.end(),
                     [](const WirelessDevice& a, const WirelessDevice& b) { return a.percent < b.percent; });
    return out;
}

} // namespace vantorel
