#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// One application the desktop launched: its main process, its desktop
// application id and the .desktop file that describes it.
struct RunningApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

} // namespace vantorel
