#include "core/sensors/WirelessDevice.h"

#include <array>
#include <cmath>

#include "core/support/TextFold.h"

namespace vantorel {

namespace {

constexpr double kReferenceDateSeconds = 978307200.0; // 2001-01-01T00:00:00Z

struct KindInfo {
    std::string_view raw;
    std::string_view symbol;
    bool input;
    bool wifi;
};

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

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

} // namespace

using Kind = WirelessDevice::Kind;

std::string_view Kind::rawValue() const { return kKinds[value_].raw; }
std::string_view Kind::symbol() const { return kKinds[value_].symbol; }
bool Kind::isInputDevice() const { return kKinds[value_].input; }
bool Kind::canShareOverWiFi() const { return kKinds[value_].wifi; }

std::optional<Kind> Kind::fromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].raw == raw) return Kind(static_cast<Value>(i));
    return std::nullopt;
}

Kind Kind::hid(std::string_view name) {
    const auto n = TextFold::lowercased(name);
    if (contains(n, "trackpad")) return trackpad;
    if (contains(n, "mouse")) return mouse;
    if (contains(n, "keyboard")) return keyboard;
    return other;
}

Kind Kind::audio(std::string_view name) {
    const auto n = TextFold::lowercased(name);
    if (contains(n, "charging case")) return chargingCase;
    if (contains(n, "max")) return headphonesOverEar;
    if (contains(n, "airpods")) return earbuds;
    return headphones;
}

Kind Kind::gatt(std::string_view name) {
    const auto n = TextFold::lowercased(name);
    if (contains(n, "iphone")) return phone;
    if (contains(n, "ipad")) return tablet;
    if (contains(n, "watch")) return watch;
    if (contains(n, "airpods") || contains(n, "beats")) return audio(name);
    return other;
}

Kind Kind::connected(std::string_view name) {
    if (const auto k = hid(name); k != other) return k;
    if (const auto k = gatt(name); k != other) return k;
    return audio(name);
}

Json encode(const WirelessDevice& d) {
    Json j = Json::object();
    j["id"] = d.id;
    j["name"] = d.name;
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
        if (!std::isfinite(*at)) throw DecodeError("measuredAt not finite");
        d.measuredAt = Instant::fromSeconds(*at + kReferenceDateSeconds);
    }
    const auto kind = Kind::fromRawValue(requireField<std::string>(o, "kind"));
    if (!kind) throw DecodeError("unknown kind");
    d.kind = *kind;
    return d;
}

} // namespace vantorel
