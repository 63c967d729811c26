#pragma once

#include "core/support/PropertyValue.h"

namespace vantorel {

// What an application bundle tells about itself: its info dictionary in the
// user's language, and the plain one. Values may be of any type; readers
// take a name only when it is text.
struct BundleInfo {
    PropertyDictionary localizedInfo{};
    PropertyDictionary info{};

    bool operator==(const BundleInfo&) const = default;
};

} // namespace vantorel
