/*
 * Converts property values and dictionaries to and from JSON for recording. encode walks a value's
 * variant and recurses into lists and nested dictionaries. decode switches on the JSON type and
 * recurses the same way. It returns nothing for any kind it cannot hold, so the enclosing list or
 * object leaves that item out.
 */
#include "core/platform/PropertyJson.h"

#include <cmath>

namespace vantorel {

Json PropertyJson::encode(const PropertyValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return Json(nullptr);
            } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                                 std::is_same_v<T, std::string>) {
                return Json(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON text has no NaN or infinity, so such a real is written as 0.0 and reads
                // back as 0.
                return Json(std::isfinite(v) ? v : 0.0);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                // Binary data becomes a one-member object, so decode can tell it apart from text.
                return Json{{"$data", base64Encode(v)}};
            } else if constexpr (std::is_same_v<T, PropertyList>) {
                Json out = Json::array();
                for (const auto& item : v) out.push_back(encode(item));
                return out;
            } else {
                // Any other stored kind is passed to encode again; a nested dictionary reaches the
                // dictionary overload and becomes an object.
                return encode(v);
            }
        },
        value.storage());
}

Json PropertyJson::encode(const PropertyDictionary& dict) {
    Json out = Json::object();
    for (const auto& [key, value] : dict) out[key] = encode(value);
    return out;
}

std::optional<PropertyValue> PropertyJson::decode(const Json& json) {
    switch (json.type()) {
    case Json::value_t::boolean: return PropertyValue(json.get<bool>());
    case Json::value_t::number_integer: return PropertyValue(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto u = json.get<std::uint64_t>();
        // A value above INT64_MAX fits no int64_t and is kept as a double, so 2^64-1 reads back as
        // about 1.8e19 with its low digits lost.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return PropertyValue(static_cast<double>(u));
        return PropertyValue(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float: return PropertyValue(json.get<double>());
    case Json::value_t::string: return PropertyValue(json.get<std::string>());
    case Json::value_t::array: {
        PropertyList out;
        // An element that decodes to nothing, such as a JSON null, is dropped, so [1, null, 2]
        // becomes a two-item list.
        for (const auto& item : json)
            if (auto v = decode(item)) out.push_back(std::move(*v));
        return PropertyValue(std::move(out));
    }
    case Json::value_t::object: {
        // Only an object whose sole member is a "$data" text is binary; text that is not valid
        // base64 makes the whole value absent.
        if (json.size() == 1 && json.contains("$data") && json["$data"].is_string()) {
            if (auto bytes = base64Decode(json["$data"].get<std::string>())) return PropertyValue(std::move(*bytes));
            return std::nullopt;
        }
        return PropertyValue(*decodeDictionary(json));
    }
    default: return std::nullopt;
    }
}

std::optional<PropertyDictionary> PropertyJson::decodeDictionary(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    PropertyDictionary out;
    for (const auto& [key, item] : json.items())
        if (auto v = decode(item)) out.emplace(key, std::move(*v));
    return out;
}

} // namespace vantorel
