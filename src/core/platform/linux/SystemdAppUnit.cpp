/*
 * Turns a launcher-made systemd unit name into candidate application ids, stripping the "app-"
 * prefix, the random scope suffix or service instance, and decoding \xHH escapes.
 */
#include "core/platform/linux/SystemdAppUnit.h"

namespace vantorel {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The \xHH form needs both hex digits inside the string; "a\x2db" becomes "a-b", and
        // invalid digits leave the backslash as plain text.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            const int hi = hexValue(s[i + 2]), lo = hexValue(s[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

} // namespace

std::optional<SystemdAppUnit> SystemdAppUnit::parse(std::string_view name) {
    if (!name.starts_with("app-")) return std::nullopt;
    name.remove_prefix(4);
    if (name.ends_with(".scope")) {
        name.remove_suffix(6);
        const auto dash = name.rfind('-');
        // A scope needs text on both sides of its last dash: "app-firefox-1234.scope" leaves
        // "firefox", while "app-1234.scope" is refused.
        if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return std::nullopt;
        name = name.substr(0, dash);
    } else if (name.ends_with(".service")) {
        name.remove_suffix(8);
        if (const auto at = name.find('@'); at != std::string_view::npos) name = name.substr(0, at);
    } else {
        return std::nullopt;
    }
    if (name.empty()) return std::nullopt;

    SystemdAppUnit unit;
    // The split uses a bare dash before unescaping, so an escaped \x2d never splits.
    // "flatpak-org.app" yields "org.app" then "flatpak-org.app" with flatpak set; a name without a
    // dash yields one candidate.
    if (const auto dash = name.find('-'); dash != std::string_view::npos && dash + 1 < name.size()) {
        unit.flatpak = name.substr(0, dash) == "flatpak";
        unit.candidateIDs.push_back(unescape(name.substr(dash + 1)));
    }
    unit.candidateIDs.push_back(unescape(name));
    return unit;
}

} // namespace vantorel
