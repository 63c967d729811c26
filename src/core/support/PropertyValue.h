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
// A text-keyed dictionary of values as a device or driver reports them: the
// battery controller, the power-source description, the adapter details.
using PropertyDictionary = std::map<std::string, PropertyValue, std::less<>>;
using PropertyList = std::vector<PropertyValue>;

// One value of such a dictionary. Readers ask for the type they expect; a
// value of another type, or one that does not convert without loss, reads
// as absent. Booleans are not numbers; "12" is not a number.
class PropertyValue {
public:
    using Array = PropertyList;
    using Storage =
        std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Array, PropertyDictionary>;

    PropertyValue() = default;
    PropertyValue(bool v) : storage_(v) {}
    PropertyValue(int v) : storage_(static_cast<std::int64_t>(v)) {}
    PropertyValue(std::int64_t v) : storage_(v) {}
    PropertyValue(double v) : storage_(v) {}
    PropertyValue(const char* v) : storage_(std::string(v)) {}
    PropertyValue(std::string v) : storage_(std::move(v)) {}
    PropertyValue(Bytes v) : storage_(std::move(v)) {}
    PropertyValue(Array v) : storage_(std::move(v)) {}
    PropertyValue(PropertyDictionary v) : storage_(std::move(v)) {}

    const Storage& storage() const { return storage_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }

    std::optional<bool> asBool() const;
    // An integer, or a finite real with no fraction inside the int64 range.
    std::optional<std::int64_t> asInteger() const;
    // Any finite number, integer or real.
    std::optional<double> asNumber() const;
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const Bytes* asBytes() const { return std::get_if<Bytes>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    const PropertyDictionary* asDictionary() const { return std::get_if<PropertyDictionary>(&storage_); }

    bool operator==(const PropertyValue&) const;

private:
    Storage storage_;
};

// Typed lookups; a missing key or a value of another type gives nothing.
const PropertyValue* findProperty(const PropertyDictionary& dict, std::string_view key);
std::optional<bool> boolProperty(const PropertyDictionary& dict, std::string_view key);
std::optional<std::int64_t> integerProperty(const PropertyDictionary& dict, std::string_view key);
std::optional<double> numberProperty(const PropertyDictionary& dict, std::string_view key);
// A number's integer part, as device lists report counts (a real is truncated).
std::optional<std::int64_t> truncatedIntegerProperty(const PropertyDictionary& dict, std::string_view key);
const std::string* stringProperty(const PropertyDictionary& dict, std::string_view key);
std::optional<std::string> textProperty(const PropertyDictionary& dict, std::string_view key);
const Bytes* bytesProperty(const PropertyDictionary& dict, std::string_view key);
const PropertyValue::Array* arrayProperty(const PropertyDictionary& dict, std::string_view key);
const PropertyDictionary* dictionaryProperty(const PropertyDictionary& dict, std::string_view key);

// The checked conversion every reader of outside numbers goes through: a
// non-finite value, a fraction or anything outside [min, max] gives no value.
std::optional<std::int64_t> checkedInteger(double value, std::int64_t min = INT64_MIN, std::int64_t max = INT64_MAX);

} // namespace vantorel
