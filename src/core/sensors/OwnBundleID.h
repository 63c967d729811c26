#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/ApplicationScopes.h"

namespace vantorel {

// This program's own application identifier: the one the desktop launched it
// under (its desktop entry's id), found through the application its process
// belongs to. Absent when it was started outside any application scope, from
// a terminal for instance.
struct OwnBundleID {
    static std::optional<std::string> read(ApplicationScopes& applications, std::int32_t ownPID);
};

} // namespace vantorel
