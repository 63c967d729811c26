/*
 * Decides whether a group of application identifiers counts as foreground or background. It does
 * this by finding each identifier's running instances and checking whether any of them has a
 * desktop entry for a visible application. Each identifier's answer is cached under the mutex. The
 * running-application list is read lazily, at most once per call. Identifiers with no running
 * instance are not cached, so a later call looks at them again.
 */
#include "core/viewmodel/AppKindResolver.h"

#include <optional>

#include "core/platform/linux/DesktopEntryFile.h"
#include "core/support/FileRead.h"

namespace vantorel {

namespace {

// Upper bound on the bytes read from one desktop entry file.
constexpr std::size_t maxEntryBytes = 256 * 1024;

// False for an absent or empty path and for an unreadable file. A missing key reads as an empty
// string, so an entry without NoDisplay or Hidden still counts as visible, while Type must be
// exactly "Application".
bool isVisibleApplication(const std::optional<std::string>& entryPath) {
    if (!entryPath || entryPath->empty()) return false;
    const auto text = readFileCapped(*entryPath, maxEntryBytes);
    if (!text) return false;
    const auto entries = DesktopEntryFile::mainGroup(*text);
    const auto value = [&](std::string_view key) -> std::string {
        const auto it = entries.find(key);
        return it == entries.end() ? std::string() : it->second;
    };
    return value("Type") == "Application" && value("NoDisplay") != "true" && value("Hidden") != "true";
}

} // namespace

AppKind AppKindResolver::kind(const std::vector<std::string>& bundleIDs) {
    std::optional<std::vector<RunningApplication>> running; // read once, and only when needed
    bool menuBar = false;
    for (const auto& id : bundleIDs) {
        if (id.empty()) continue;
        std::optional<AppKind> resolved;
        {
            // The lock covers only the cache lookup, so other callers are not held up while
            // running applications and files are read. Two threads may resolve the same identifier
            // at once; emplace keeps whichever answer landed first.
            std::lock_guard lock(mutex_);
            if (const auto it = cache_.find(id); it != cache_.end()) resolved = it->second;
        }
        if (!resolved) {
            if (!running) running = applications_.runningApplications();
            bool any = false;
            bool visible = false;
            // Several instances can share one identifier, and one visible instance is enough to
            // make it foreground.
            for (const auto& app : *running) {
                if (app.bundleIdentifier != id) continue;
                any = true;
                if (isVisibleApplication(app.bundlePath)) {
                    visible = true;
                    break;
                }
            }
            // Not running: background, and asked again next time.
            if (!any) continue;
            resolved = visible ? AppKind::foreground : AppKind::background;
            std::lock_guard lock(mutex_);
            cache_.emplace(id, *resolved);
        }
        // Foreground wins outright, so the remaining identifiers are not looked at.
        if (*resolved == AppKind::foreground) return AppKind::foreground;
        if (*resolved == AppKind::menuBar) menuBar = true;
    }
    return menuBar ? AppKind::menuBar : AppKind::background;
}

} // namespace vantorel
