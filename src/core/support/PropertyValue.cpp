/*
 * Implements the typed readers of one property value and the free lookup helpers over a property
 * dictionary. Each helper calls findProperty, then the value's own reader, so a missing key and a
 * value of another type both give nothing. A double becomes an integer only through
 * checkedInteger, which refuses any fraction; truncatedIntegerProperty is the one reader that
 * drops a fraction instead.
 */
#include "core/support/PropertyValue.h"

#include <cmath>

namespace vantorel {

std::optional<std::int64_t> checkedInteger(double value, std::int64_t min, std::int64_t max) {
    // A fraction fails here: 3.5 != trunc(3.5) = 3.0, so it gives nothing, while 3.0 passes on.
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
    // A double goes through checkedInteger with the full int64 range, so 2.5 or 1e19 reads as
    // absent rather than being cut.
    if (const auto* d = std::get_if<double>(&storage_)) return checkedInteger(*d);
    return std::nullopt;
}

std::optional<double> PropertyValue::asNumber() const {
    if (const auto* i = std::get_if<std::int64_t>(&storage_)) return static_cast<double>(*i);
    // A NaN or infinite double reads as absent, the same as a value of another type.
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
std::optional<std::int64_t> truncatedIntegerProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    if (!v) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&v->storage())) return *i;
    if (const auto* d = std::get_if<double>(&v->storage())) {
        // The 9.0e18 bound lies inside the int64 range of about 9.22e18, so the cast below stays
        // defined; it truncates toward zero, so -7.9 gives -7.
        if (!std::isfinite(*d) || std::fabs(*d) > 9.0e18) return std::nullopt;
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}
const std::string* stringProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->asString() : nullptr;
}
std::optional<std::string> textProperty(const PropertyDictionary& dict, std::string_view key) {
    // Copies the text out, so the result does not point into the dictionary.
    const auto* s = stringProperty(dict, key);
    return s ? std::optional<std::string>(*s) : std::nullopt;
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

} // namespace vantorel
