/*
 * Keeps the last reading of each accessory in the preferences as a JSON array and merges it with
 * the current readings. remembered reads, bounds, parses and decodes the stored list, then drops
 * entries older than seven days. remember merges that list with the current devices and writes the
 * result back. merge and order produce the display order, and neither touches storage.
 */
#include "core/sensors/WirelessDeviceMemory.h"

#include <algorithm>
#include <unordered_map>

#include "core/support/Log.h"
#include "core/support/TextFold.h"

namespace vantorel {

std::vector<WirelessDevice> WirelessDeviceMemory::fresh(const std::vector<WirelessDevice>& devices, Instant now) {
    std::vector<WirelessDevice> out;
    for (const auto& d : devices)
        if (!d.measuredAt || now.secondsSince(*d.measuredAt) < kFreshSeconds) out.push_back(d);
    return out;
}

std::vector<WirelessDevice> WirelessDeviceMemory::remembered(Instant now) const {
    const auto bytes = defaults_.getBytes(kKey);
    if (!bytes) return {};
    // An oversized value is refused before parsing, so it cannot cost a large parse.
    if (bytes->size() > kMaxStoredBytes) {
        logger("WirelessDevices")->warn("stored device list of {} bytes not read", bytes->size());
        return {};
    }
    const auto json = parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!json || !json->is_array()) return {};
    std::vector<WirelessDevice> devices;
    try {
        // One undecodable item discards the whole list rather than returning just part of it.
        for (const auto& item : *json) devices.push_back(decodeWirelessDevice(item));
    } catch (const DecodeError&) {
        return {};
    }
    return fresh(devices, now);
}

void WirelessDeviceMemory::remember(const std::vector<WirelessDevice>& devices, Instant now) {
    // Reading first means entries missing from this call's devices but seen within seven days
    // survive the write.
    const auto merged = merge(remembered(now), devices, now);
    try {
        Json array = Json::array();
        for (const auto& d : merged) array.push_back(encode(d));
        const auto text = dumpJson(array);
        defaults_.setBytes(kKey, Bytes(text.begin(), text.end()));
    } catch (const std::exception& e) {
        logger("WirelessDevices")->error("device list not stored: {}", e.what());
    }
}

std::vector<WirelessDevice> WirelessDeviceMemory::merge(const std::vector<WirelessDevice>& remembered,
                                                        const std::vector<WirelessDevice>& current, Instant now) {
    // Insertion-ordered table by id: a later device with the same id replaces the earlier one in place.
    std::vector<WirelessDevice> table;
    std::unordered_map<std::string, std::size_t> index;
    const auto put = [&](WirelessDevice d) {
        if (const auto it = index.find(d.id); it != index.end()) table[it->second] = std::move(d);
        else {
            index.emplace(d.id, table.size());
            table.push_back(std::move(d));
        }
    };
    for (auto& d : fresh(remembered, now)) put(std::move(d));
    for (auto d : current) {
        // Stamping every current device with now is what sorts it into seenNow below.
        d.measuredAt = now;
        if (!d.model)
            if (const auto it = index.find(d.id); it != index.end()) d.model = table[it->second].model;
        put(std::move(d));
    }
    std::vector<WirelessDevice> seenNow;
    std::vector<WirelessDevice> others;
    // A remembered entry whose time happens to equal now also lands in seenNow.
    for (auto& d : table) (d.measuredAt == now ? seenNow : others).push_back(std::move(d));
    std::stable_sort(seenNow.begin(), seenNow.end(), order);
    std::stable_sort(others.begin(), others.end(), order);
    seenNow.insert(seenNow.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return seenNow;
}

// stable_sort needs a strict weak ordering: equal percent and equal folded names compare false
// both ways and keep their table order.
bool WirelessDeviceMemory::order(const WirelessDevice& a, const WirelessDevice& b) {
    if (a.percent != b.percent) return a.percent < b.percent;
    // UTF-8 byte order is code point order.
    return TextFold::nfc(TextFold::lowercased(a.name)) < TextFold::nfc(TextFold::lowercased(b.name));
}

} // namespace vantorel
