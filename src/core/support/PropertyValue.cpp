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

std::optional<std::int64_t> PropertyValue::integer() const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return *i;
    if (const auto* d = std::get_if<double>(&value_)) return checkedInteger(*d);
    return std::nullopt;
}

std::optional<double> PropertyValue::number() const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value_)) {
        if (std::isfinite(*d)) return *d;
    }
    return std::nullopt;
}

std::optional<bool> PropertyValue::boolean() const {
    if (const auto* b = std::get_if<bool>(&value_)) return *b;
    return std::nullopt;
}

bool PropertyValue::operator==(const PropertyValue& other) const { return value_ == other.value_; }

const PropertyValue* findProperty(const PropertyDictionary& dict, std::string_view key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> integerProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->integer() : std::nullopt;
}

std::optional<double> numberProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    return v ? v->number() : std::nullopt;
}

std::optional<std::string> textProperty(const PropertyDictionary& dict, std::string_view key) {
    const auto* v = findProperty(dict, key);
    if (!v || !v->text()) return std::nullopt;
    return *v->text();
}

} // namespace vantorel
