/*
 * Maps accessory names to device kinds and converts readings to and from their stored JSON form.
 * Each Kind holds an enum value that indexes one row of kKinds, which gives its stored name,
 * symbol image and flags. The name classifiers lower-case the name and test substrings in a fixed
 * order, so the first match decides. encode and decodeWirelessDevice round-trip a reading,
 * shifting measuredAt between Unix seconds and the stored epoch.
 */
#include "core/sensors/WirelessDevice.h"

#include <array>
#include <cmath>

#include "core/support/TextFold.h"

namespace vantorel {

namespace {

// Unix seconds at the stored form's epoch: encode subtracts it and decode adds it back, so a
// reading at Unix 978307260 is stored as 60.
constexpr double kReferenceDateSeconds = 978307200.0; // 2001-01-01T00:00:00Z

struct KindInfo {
    std::string_view raw;
    std::string_view symbol;
    bool input;
    bool wifi;
};

// Rows are looked up by Kind::Value, so their order must match the enum's exactly; raw is the case
// name written to storage.
constexpr std::array<KindInfo, 11> kKinds{{
    {"mouse", "magicmouse", true, false},
    {"keyboard", "keyboard", true, false},
    {"trackpad", "rectangle.and.hand.point.up.left", true, false},
    {"headphonesOverEar", "airpodsmax", false, false},
    {"earbuds", "airpodspro", false, false},
    {"chargingCase", "airpods.chargingcase", false, false},
    {"headphones", "headphones", false, false},
    {"phone", "iphone", false, true},
    {"tablet", "ipad", false, true},
    {"watch", "applewatch", false, false},
    {"other", "dot.radiowaves.left.and.right", false, false},
}};

bool nameHas(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

} // namespace

using DeviceKind = WirelessDevice::Kind;

std::string_view DeviceKind::rawValue() const { return kKinds[value_].raw; }
std::string_view DeviceKind::symbol() const { return kKinds[value_].symbol; }
bool DeviceKind::isInputDevice() const { return kKinds[value_].input; }
bool DeviceKind::canShareOverWiFi() const { return kKinds[value_].wifi; }

// Exact, case-sensitive match on the stored name; any other text gives nullopt, which
// decodeWirelessDevice turns into DecodeError.
std::optional<DeviceKind> DeviceKind::fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].raw == raw) return DeviceKind(static_cast<Value>(i));
    return std::nullopt;
}

// Tests run in this order, so a name holding both "trackpad" and "mouse" is a trackpad; no match
// gives other.
DeviceKind DeviceKind::hid(std::string_view name) {
    const auto n = TextFold::lowercased(name);
    if (nameHas(n, "trackpad")) return trackpad;
    if (nameHas(n, "mouse")) return mouse;
    if (nameHas(n, "keyboard")) return keyboard;
    return other;
}

// "AirPods Max Charging Case" is a chargingCase, "AirPods Max" is headphonesOverEar and "AirPods
// Pro" is earbuds; any unmatched name is headphones, never other.
DeviceKind DeviceKind::audio(std::string_view name) {
    const auto n = TextFold::lowercased(name);
    if (nameHas(n, "charging case")) return chargingCase;
    if (nameHas(n, "max")) return headphonesOverEar;
    if (nameHas(n, "airpods")) return earbuds;
    return headphones;
}

DeviceKind DeviceKind::gatt(std::string_view name) {
    const auto n = TextFold::lowercased(name);
    if (nameHas(n, "iphone")) return phone;
    if (nameHas(n, "ipad")) return tablet;
    if (nameHas(n, "watch")) return watch;
    // The original name is passed on because audio lowercases it itself.
    if (nameHas(n, "airpods") || nameHas(n, "beats")) return audio(name);
    return other;
}

// Because audio never returns other, neither does connected: a name no rule matches ends up as
// headphones.
DeviceKind DeviceKind::connected(std::string_view name) {
    if (const auto k = hid(name); k != other) return k;
    if (const auto k = gatt(name); k != other) return k;
    return audio(name);
}

Json encode(const WirelessDevice& d) {
    Json j = Json::object();
    j["id"] = d.id;
    j["name"] = d.name;
    // Absent optionals leave their keys out, and decoding reads a missing key back as nullopt, so
    // a round trip keeps them empty.
    if (d.model) j["model"] = *d.model;
    j["percent"] = d.percent;
    if (d.caseLevel) j["caseLevel"] = *d.caseLevel;
    j["isCharging"] = d.isCharging;
    j["isCaseOnly"] = d.isCaseOnly;
    if (d.measuredAt) j["measuredAt"] = d.measuredAt->seconds() - kReferenceDateSeconds;
    j["kind"] = std::string(d.kind.rawValue());
    return j;
}

WirelessDevice decodeWirelessDevice(const Json& o) {
    WirelessDevice d;
    d.id = requireField<std::string>(o, "id");
    d.name = requireField<std::string>(o, "name");
    d.model = optionalField<std::string>(o, "model");
    d.percent = requireField<std::int64_t>(o, "percent");
    d.caseLevel = optionalField<std::int64_t>(o, "caseLevel");
    d.isCharging = requireField<bool>(o, "isCharging");
    d.isCaseOnly = requireField<bool>(o, "isCaseOnly");
    if (const auto at = optionalField<double>(o, "measuredAt")) {
        // NaN or infinity is rejected before the offset is added, so no Instant is built from a
        // non-finite value.
        if (!std::isfinite(*at)) throw DecodeError("measuredAt not finite");
        d.measuredAt = Instant::fromSeconds(*at + kReferenceDateSeconds);
    }
    const auto kind = DeviceKind::fromRawValue(requireField<std::string>(o, "kind"));
    if (!kind) throw DecodeError("unknown kind");
    d.kind = *kind;
    return d;
}

} // namespace vantorel
