#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/support/PropertyValue.h"

namespace vantorel {

// The connected power adapter's identity and ratings.
struct AdapterPassport {
    std::string name{};
    std::optional<std::string> manufacturer{};
    std::int64_t watts = 0;
    std::optional<std::int64_t> bestProfileWatts{}; // strongest USB-PD profile offered
    std::optional<std::int64_t> activeProfileWatts{}; // the profile in use

    // From the adapter details: "Name" (trimmed, non-empty) and "Watts" (> 0)
    // are required; "Manufacturer", "UsbHvcMenu" and "UsbHvcHvcIndex" are not.
    static std::optional<AdapterPassport> from(const PropertyDictionary& details);

    // The largest watts among the qualifying profiles.
    static std::optional<std::int64_t> bestProfile(const PropertyValue::Array* profiles);
    // The watts of the first profile whose "Index" equals index, when it qualifies.
    static std::optional<std::int64_t> profileWatts(std::optional<std::int64_t> index, const PropertyValue::Array* profiles);

    bool operator==(const AdapterPassport&) const = default;
};

} // namespace vantorel
