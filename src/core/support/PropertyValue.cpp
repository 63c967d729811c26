#include "core/support/PropertyValue.h"

#include <cmath>

namespace vantorel {

std::optional<std::int64_t> checkedInteger(double value, std::int64_t min, std::int64_t max) {
    if (!std::isfinite(value) || value != std::trunc(value)) return std::nullopt;
    // 2^63 is exactly representable; every double below it converts safely.
    if (value < -9223372036854775808.0 || value >= 9223372036854775808.0) return std::nullopt;
    const auto v = static_cast<std::int64_t>(value);
    if (v < min || v > max) return std::nullopt;
    return v;
}

std::optional<bool> PropertyValue::asBool() const {
    if (const auto* b = std::get_if<bool>(&storage_)) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> PropertyValue::asInteger() const {
    if (const auto* i = std::get_if<std::int64_t>(&storage_)) return *i;
    if (const auto* d = std::get_if<double>(&storage_)) return checkedInteger(*d);
    return std::nullopt;
}

std::optional<double> PropertyValue::asNumber() const {
    if (const auto* i = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&storage_); d && std::isfinite(*d)) return *d;
    return std::nullopt;
}

bool PropertyValue::operator==(const PropertyValue& other) const { return storage_ == other.storage_; }

const PropertyValue* findProperty(const PropertyDictionary& dict, std::string_view key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

std::optional<bool> boolProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->asBool() : std::nullopt;
}
std::optional<std::int64_t> integerProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->asInteger() : std::nullopt;
}
std::optional<double> numberProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->asNumber() : std::nullopt;
}
const std::string* stringProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->asString() : nullptr;
}
const Bytes* bytesProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->asBytes() : nullptr;
}
const PropertyValue::Array* arrayProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->asArray() : nullptr;
}
const PropertyDictionary* dictionaryProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->asDictionary() : nullptr;
}

Json propertyToJson(const PropertyValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return Json(nullptr);
            } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                                 std::is_same_v<T, std::string>) {
                return Json(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return Json(std::isfinite(v) ? v : 0.0);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return Json{{"$data", base64Encode(v)}};
            } else if constexpr (std::is_same_v<T, PropertyValue::Array>) {
                Json out = Json::array();
                for (const auto& item : v) out.push_back(propertyToJson(item));
                return out;
            } else {
                return propertyDictionaryToJson(v);
            }
        },
        value.storage());
}

Json propertyDictionaryToJson(const PropertyDictionary& dict) {
    Json out = Json::object();
    for (const auto& [key, value] : dict)
        if (!value.isNull()) out[key] = propertyToJson(value);
    return out;
}

std::optional<PropertyValue> propertyFromJson(const Json& json) {
    switch (json.type()) {
    case Json::value_t::boolean: return PropertyValue(json.get<bool>());
    case Json::value_t::number_integer: return PropertyValue(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = json.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return PropertyValue(static_cast<double>(u));
        return PropertyValue(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return PropertyValue(json.get<double>());
    case Json::value_t::string: return PropertyValue(json.get<std::string>());
    case Json::value_t::array: {
        PropertyValue::Array out;
        for (const auto& item : json)
            if (auto v = propertyFromJson(item)) out.push_back(std::move(*v));
        return PropertyValue(std::move(out));
    }
    case Json::value_t::object: {
        if (json.size() == 1 && json.contains("$data") && json["$data"].is_string()) {
            if (auto bytes = base64Decode(json["$data"].get<std::string>())) return PropertyValue(std::move(*bytes));
            return std::nullopt;
        }
        return PropertyValue(*propertyDictionaryFromJson(json));
    }
    default: return std::nullopt;
    }
}

std::optional<PropertyDictionary> propertyDictionaryFromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    PropertyDictionary out;
    for (const auto& [key, item] : json.items())
        if (auto v = propertyFromJson(item)) out.emplace(key, std::move(*v));
    return out;
}

} // namespace vantorel
