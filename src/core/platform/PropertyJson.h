#pragma once

#include <optional>

#include "core/support/Json.h"
#include "core/support/PropertyValue.h"

namespace vantorel {

// Recorded dictionaries are kept as JSON: integers, reals, booleans, texts,
// lists and objects map directly; binary data is an object {"$data": base64}.
// JSON null is dropped. Non-finite reals are written as 0.
struct PropertyJson {
    static Json encode(const PropertyValue& value);
    static Json encode(const PropertyDictionary& dict);
    static std::optional<PropertyValue> decode(const Json& json);
    // Nothing when the JSON is not an object.
    static std::optional<PropertyDictionary> decodeDictionary(const Json& json);
};

} // namespace vantorel
