/*
 * Scans an fdinfo text one line at a time and looks only at "drm-" keys. Client id, device and
 * engine times are collected into one DrmFdinfo. The text counts as a DRM client only if it has
 * drm-driver, drm-client-id or at least one parsable engine time; drm-pdev alone is not enough.
 */
#include "core/platform/linux/DrmFdinfo.h"

#include <charconv>
#include <limits>

#include "core/support/TextFold.h"

namespace vantorel {

std::optional<DrmFdinfo> DrmFdinfo::parse(std::string_view content) {
    DrmFdinfo info;
    bool isDrm = false;
    while (!content.empty()) {
        const auto eol = content.find('\n');
        const auto line = content.substr(0, eol);
        // A last line without a newline is taken whole, and that empties content.
        content.remove_prefix(eol == std::string_view::npos ? content.size() : eol + 1);
        if (!line.starts_with("drm-")) continue;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto key = line.substr(0, colon);
        const auto value = TextFold::trimmedBlanks(line.substr(colon + 1));
        if (key == "drm-driver") {
            isDrm = true;
        } else if (key == "drm-client-id") {
            std::uint64_t id = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
            // An id with trailing text or one that overflows is left unset, but the key still
            // marks the file as DRM.
            if (ec == std::errc() && end == value.data() + value.size()) info.clientID = id;
            isDrm = true;
        } else if (key == "drm-pdev") {
            info.device = std::string(value);
        } else if (key.starts_with("drm-engine-") && !key.starts_with("drm-engine-capacity-")) {
            // "<n> ns"; a value without the unit or with another is not time.
            if (!value.ends_with(" ns")) continue;
            // "drm-engine-render: 1200 ns" gives "1200". Values such as "1200ns" or "1200 us" were
            // already skipped above.
            const auto number = value.substr(0, value.size() - 3);
            std::uint64_t ns = 0;
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ns);
            if (ec != std::errc() || end != number.data() + number.size()) continue;
            // The add saturates: a sum that would pass the uint64 maximum stays at the maximum
            // instead of wrapping.
            info.engineNS = ns > std::numeric_limits<std::uint64_t>::max() - info.engineNS
                                ? std::numeric_limits<std::uint64_t>::max()
                                : info.engineNS + ns;
            info.hasEngines = true;
            isDrm = true;
        }
    }
    if (!isDrm) return std::nullopt;
    return info;
}

} // namespace vantorel
