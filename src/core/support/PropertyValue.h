#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/support/Base64.h"

namespace vantorel {

class PropertyValue;
// A text-keyed dictionary of any values, as a device or driver reports it.
using PropertyDictionary = std::map<std::string, PropertyValue, std::less<>>;
using PropertyList = std::vector<PropertyValue>;

// One value of such a dictionary. Readers ask for the type they expect; a
// value of another type, or one that does not convert without loss, reads
// as absent.
class PropertyValue {
public:
    using Storage =
        std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, PropertyList, PropertyDictionary>;

    PropertyValue() = default;
    PropertyValue(bool v) : value_(v) {}
    PropertyValue(int v) : value_(static_cast<std::int64_t>(v)) {}
    PropertyValue(std::int64_t v) : value_(v) {}
    PropertyValue(double v) : value_(v) {}
    PropertyValue(const char* v) : value_(std::string(v)) {}
    PropertyValue(std::string v) : value_(std::move(v)) {}
    PropertyValue(Bytes v) : value_(std::move(v)) {}
    PropertyValue(PropertyList v) : value_(std::move(v)) {}
    PropertyValue(PropertyDictionary v) : value_(std::move(v)) {}

    const Storage& storage() const { return value_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

    // An integer, or a finite double with no fraction inside the int64 range.
    // Booleans are not numbers.
    std::optional<std::int64_t> integer() const;
    // Any finite number.
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    const std::string* text() const { return std::get_if<std::string>(&value_); }
    const Bytes* bytes() const { return std::get_if<Bytes>(&value_); }
    const PropertyList* list() const { return std::get_if<PropertyList>(&value_); }
    const PropertyDictionary* dictionary() const { return std::get_if<PropertyDictionary>(&value_); }

    bool operator==(const PropertyValue&) const;

private:
    Storage value_;
};

// Lookups on a dictionary that may lack the key.
const PropertyValue* findProperty(const PropertyDictionary& dict, std::string_view key);
std::optional<std::int64_t> integerProperty(const PropertyDictionary& dict, std::string_view key);
std::optional<double> numberProperty(const PropertyDictionary& dict, std::string_view key);
std::optional<std::string> textProperty(const PropertyDictionary& dict, std::string_view key);

// The checked conversion every reader of outside numbers goes through: a
// non-finite value, a fraction or anything outside [min, max] gives no value.
std::optional<std::int64_t> checkedInteger(double value, std::int64_t min = INT64_MIN, std::int64_t max = INT64_MAX);

} // namespace vantorel
