#pragma once

#include <optional>
#include <string>

#include "core/platform/BundleInfo.h"

namespace vantorel {

// Opens an application bundle by its path. Must be callable from several
// threads at once and must never block on what the path names.
class BundleInfoReader {
public:
    virtual ~BundleInfoReader() = default;
    // Absent when there is no bundle at the path, or it cannot be read.
    virtual std::optional<BundleInfo> read(const std::string& bundlePath) const = 0;
};

} // namespace vantorel
