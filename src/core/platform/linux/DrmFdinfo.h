#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The DRM usage keys of one /proc/<pid>/fdinfo/<fd> file.
struct DrmFdinfo {
    // drm-client-id: the same client seen through several descriptors or
    // processes carries the same id on one device.
    std::optional<std::uint64_t> clientID;
    // drm-pdev: the device, so that ids of two devices do not collide.
    std::string device;
    // Sum of every drm-engine-<name> value in ns (capacities excluded).
    std::uint64_t engineNS = 0;
    bool hasEngines = false;

    // Absent when the file does not describe a DRM client.
    static std::optional<DrmFdinfo> parse(std::string_view content);
};

} // namespace vantorel
