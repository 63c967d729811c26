/*
 * Turns Bluetooth callbacks into a published list of battery readings kept in `found_`, keyed by
 * peripheral identifier. Earbud advertisements go straight through `device`. Peripherals already
 * connected with the battery service go through connect, service discovery, characteristic
 * discovery and a value read, and stay pending in `reading_` until `didUpdateValue` or a failed
 * connect. Each stored change ends in `publish`.
 */
#include "core/sensors/BluetoothBatteryService.h"

#include <algorithm>
#include <cctype>

#include "core/support/Uuid.h"

namespace vantorel {

// A string that parses as a UUID takes the UUID's own text form; anything else is upper-cased byte
// by byte, so "abc" becomes "ABC".
std::string BluetoothBatteryService::canonicalId(std::string_view identifier) {
    if (const auto uuid = Uuid::parse(identifier)) return uuid->text();
    std::string out(identifier);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A four-character canonical form is widened onto the Bluetooth base UUID before comparing: "180F"
// becomes "0000180F-0000-1000-8000-00805F9B34FB". Other lengths are compared as canonicalized.
bool BluetoothBatteryService::sameUuid(std::string_view a, std::string_view b) {
    const auto full = [](std::string_view u) {
        auto s = canonicalId(u);
        if (s.size() == 4) s = "0000" + s + "-0000-1000-8000-00805F9B34FB";
        return s;
    };
    return full(a) == full(b);
}

// Gives nothing for an unnamed peripheral. The lowest pod level becomes the percent, with the case
// level kept beside it. Only without any pod level does the case level stand in, marked case-only.
std::optional<WirelessDevice> BluetoothBatteryService::device(const AirPodsAdvertisement& ad,
                                                              const std::optional<std::string>& name,
                                                              const std::string& id) {
    if (!name || name->empty()) return std::nullopt;
    WirelessDevice d;
    d.id = canonicalId(id);
    d.name = *name;
    d.kind = WirelessDevice::Kind::audio(*name);
    if (const auto lowest = ad.lowestPodLevel()) {
        d.percent = *lowest;
        d.caseLevel = ad.caseLevel;
        d.isCharging = ad.podsCharging();
        return d;
    }
    if (ad.caseLevel) {
        d.percent = *ad.caseLevel;
        d.isCharging = ad.caseCharging;
        d.isCaseOnly = true;
        return d;
    }
    return std::nullopt;
}

// Reports only when both pod levels and the case level differ from the last ones seen for this id;
// the first advertisement from an id is always reported. It runs before `device`, so unnamed
// peripherals are reported too.
void BluetoothBatteryService::noteRawPair(const AirPodsAdvertisement& ad, const std::string& id) {
    const RawLevels levels{ad.podA, ad.podB, ad.caseLevel};
    if (const auto it = lastRawPair_.find(id); it != lastRawPair_.end() && it->second == levels) return;
    lastRawPair_[id] = levels;
    if (onRawPair) onRawPair(ad, id);
}

// Ascending by percent; the stable sort leaves equal percents in the map's identifier order.
void BluetoothBatteryService::publish() {
    std::vector<WirelessDevice> list;
    list.reserve(found_.size());
    for (const auto& [id, d] : found_) list.push_back(d);
    std::stable_sort(list.begin(), list.end(),
                     [](const WirelessDevice& a, const WirelessDevice& b) { return a.percent < b.percent; });
    devices_.set(std::move(list));
}

// Does nothing until the central is powered on. Peripherals already connected with the battery
// service are recorded as pending reads and connected, then the advertisement scan starts.
void BluetoothBatteryService::centralManagerDidUpdateState(BluetoothCentral& manager) {
    if (manager.state() != BluetoothCentral::State::poweredOn) return;
    for (const auto& p : manager.connectedPeripherals(kBatteryService)) {
        reading_[p.identifier] = p;
        manager.connect(p);
    }
    manager.scan(true);
}

void BluetoothBatteryService::didConnect(BluetoothCentral& manager, const Peripheral& peripheral) {
    manager.discoverServices(peripheral, kBatteryService);
}

void BluetoothBatteryService::didFailToConnect(const Peripheral& peripheral) { reading_.erase(peripheral.identifier); }

void BluetoothBatteryService::didDiscoverServices(BluetoothCentral& manager, const Peripheral& peripheral,
                                                  const std::vector<std::string>& serviceUuids) {
    // Only the first matching service is followed.
    for (const auto& s : serviceUuids) {
        if (sameUuid(s, kBatteryService)) {
            manager.discoverCharacteristics(peripheral, s, kBatteryLevel);
            return;
        }
    }
}

void BluetoothBatteryService::didDiscoverCharacteristics(BluetoothCentral& manager, const Peripheral& peripheral,
                                                         const std::string& serviceUuid,
                                                         const std::vector<std::string>& characteristicUuids) {
    for (const auto& c : characteristicUuids) {
        if (sameUuid(c, kBatteryLevel)) {
            manager.readValue(peripheral, serviceUuid, c);
            return;
        }
    }
}

void BluetoothBatteryService::didUpdateValue(const Peripheral& peripheral, const std::optional<Bytes>& value) {
    // The first byte is the level; empty values and bytes above 100 are ignored.
    if (!value || value->empty() || (*value)[0] > 100) return;
    if (!peripheral.name || peripheral.name->empty()) return;
    WirelessDevice d;
    d.id = canonicalId(peripheral.identifier);
    d.name = *peripheral.name;
    d.percent = (*value)[0];
    d.kind = WirelessDevice::Kind::gatt(*peripheral.name);
    found_[peripheral.identifier] = d;
    // Once read, the connection is released and the peripheral stops counting as pending. Unlike
    // `didDiscover`, this stores and publishes even an unchanged reading.
    if (central_) central_->cancelConnection(peripheral);
    reading_.erase(peripheral.identifier);
    publish();
}

void BluetoothBatteryService::didDiscover(const Peripheral& peripheral, const std::optional<Bytes>& manufacturerData) {
    if (!manufacturerData) return;
    const auto ad = AirPodsAdvertisement::fromManufacturerData(*manufacturerData);
    if (!ad) return;
    noteRawPair(*ad, peripheral.identifier);
    const auto d = device(*ad, peripheral.name, peripheral.identifier);
    if (!d) return;
    // An unchanged advertisement reading is skipped, so observers are not notified again for a
    // repeat.
    if (const auto it = found_.find(peripheral.identifier); it != found_.end() && it->second == *d) return;
    found_[peripheral.identifier] = *d;
    publish();
}

void BluetoothBatteryService::stop() {
    deadline_.cancel();
    if (central_) {
        central_->stopScan();
        for (const auto& [id, p] : reading_) central_->cancelConnection(p);
    }
    reading_.clear();
    central_.reset();
}

} // namespace vantorel
