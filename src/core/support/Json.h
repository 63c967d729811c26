#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/support/Instant.h"

namespace vantorel {

// nlohmann::json keeps object keys in a std::map: dumps are sorted by key.
using Json = nlohmann::json;

// A record that cannot be decoded. Thrown inside decoders only; callers of a
// record's decode get an empty optional.
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- encoding -------------------------------------------------------------

// A non-finite number would be written as null and break the next read: it
// becomes 0 and the field is logged.
double finiteOrZero(double value, std::string_view field);
// Replaces every non-finite number below j with 0; returns how many it found.
std::size_t scrubNonFinite(Json& j);
// Compact text with sorted keys; non-finite numbers never reach the text.
std::string dumpJson(const Json& j);
// Instants in JSON are milliseconds since 1970.
inline Json instantJson(Instant i) { return i.millis(); }

// --- decoding (strict) ----------------------------------------------------

// Nesting deeper than this is refused: copying, comparing or dumping a value
// recurses once per level.
inline constexpr std::size_t kMaxJsonDepth = 128;
// Absent for text that is not JSON or nests deeper than kMaxJsonDepth.
std::optional<Json> parseJson(std::string_view text);
// The deepest nesting of arrays and objects in JSON text, counted as
// parseJson counts it; stops counting once past `limit`.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit = kMaxJsonDepth);

namespace json_detail {
template <class T> struct Tag {};
bool read(const Json& v, bool&, Tag<bool>);
bool read(const Json& v, std::int64_t&, Tag<std::int64_t>);
bool read(const Json& v, std::int32_t&, Tag<std::int32_t>);
bool read(const Json& v, double&, Tag<double>);
bool read(const Json& v, std::string&, Tag<std::string>);
bool read(const Json& v, Instant&, Tag<Instant>);
bool read(const Json& v, std::vector<std::string>&, Tag<std::vector<std::string>>);
} // namespace json_detail

// Reads a JSON value as T: integers and floats may cross only without loss
// (an integral double reads as an integer, an integer reads as a double).
template <class T>
std::optional<T> jsonAs(const Json& v) {
    T out{};
    if (!json_detail::read(v, out, json_detail::Tag<T>{})) return std::nullopt;
    return out;
}

// A required field: missing, null or of the wrong type throws DecodeError.
template <class T>
T requireField(const Json& obj, std::string_view key) {
    if (!obj.is_object()) throw DecodeError("not an object");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) throw DecodeError("missing field " + std::string(key));
    auto v = jsonAs<T>(*it);
    if (!v) throw DecodeError("wrong type for field " + std::string(key));
    return *v;
}

// An optional field: missing or null is absent; present with the wrong type throws.
template <class T>
std::optional<T> optionalField(const Json& obj, std::string_view key) {
    if (!obj.is_object()) throw DecodeError("not an object");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    auto v = jsonAs<T>(*it);
    if (!v) throw DecodeError("wrong type for field " + std::string(key));
    return v;
}

// A field that falls back to a default when missing, null or mistyped.
template <class T>
T fieldOr(const Json& obj, std::string_view key, T fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    auto v = jsonAs<T>(*it);
    return v ? *v : fallback;
}

} // namespace vantorel
