#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// Who owns one process, kept while the process keeps its executable.
struct AttributionEntry {
    std::string path;
    std::int32_t ppid = 0;
    std::optional<std::string> bundleID;
    std::optional<std::string> ownerPath;
    std::optional<std::string> ownerBundleID;
    bool isSystem = false;

    friend bool operator==(const AttributionEntry&, const AttributionEntry&) = default;
};

} // namespace vantorel
