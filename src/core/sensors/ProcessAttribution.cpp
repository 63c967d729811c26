/*
 * Answers who is responsible for a pid and where its executable lives, using the process table and
 * application scopes. It also offers static string tests on paths that touch no system state.
 * responsiblePID turns both "no answer" and any value below 1 into nullopt, so callers see either
 * a pid of at least 1 or nothing.
 */
#include "core/sensors/ProcessAttribution.h"

#include <array>

namespace vantorel {

namespace {

// Plain prefix tests, in this order; "/usr/libexec" and "/usr/sbin" have no
// trailing slash on purpose.
constexpr std::array<std::string_view, 7> systemPrefixes = {
    "/System/", "/usr/libexec", "/usr/sbin", "/sbin/", "/Library/Apple/", "/usr/lib/systemd/", "/lib/systemd/",
};

} // namespace

ProcessAttribution::ProcessAttribution(ProcessTable& processes, ApplicationScopes& scopes)
    : processes_(processes), scopes_(scopes) {}

std::optional<std::int32_t> ProcessAttribution::responsiblePID(std::int32_t pid) {
    const auto r = scopes_.responsiblePID(pid);
    if (!r || *r < 1) return std::nullopt;
    return r;
}

std::optional<std::string> ProcessAttribution::execPath(std::int32_t pid) { return processes_.executablePath(pid); }

bool ProcessAttribution::isSystemPath(std::string_view path) {
    for (const auto prefix : systemPrefixes) {
        if (path.starts_with(prefix)) return true;
    }
    return false;
}

bool ProcessAttribution::isInAppBundle(std::string_view path) {
    // Example: "/Apps/X.app/Contents/X" matches through ".app/" and "/Apps/X.app" through the
    // suffix, while "/Apps/X.application/bin" matches neither.
    return path.find(".app/") != std::string_view::npos || path.ends_with(".app");
}

std::optional<std::string> ProcessAttribution::appBundlePath(std::string_view path) {
    std::size_t start = 0;
    // Walks the path one slash-separated component at a time. Example "/A/B.app/C": the components
    // are "", "A", then "B.app", which ends in ".app", so "/A/B.app" is returned. The "<=" bound
    // lets the empty last component of a path with a trailing slash be tested. An empty path gives
    // nullopt.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (path.substr(start, end - start).ends_with(".app")) return std::string(path.substr(0, end));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::nullopt;
}

} // namespace vantorel
