#pragma once

#include <optional>
#include <string>

namespace vantorel {

// The update feed a build supplies (VANTOREL_UPDATE_FEED and
// VANTOREL_UPDATE_PUBLIC_KEY). Linux programs are updated by the package
// manager, so a build normally has neither and runs without updates.
struct UpdateConfiguration {
    std::optional<std::string> feedURL{};
    std::optional<std::string> publicKey{};

    bool operator==(const UpdateConfiguration&) const = default;

    // Both entries present, a key that is not empty and an address that
    // parses as an "https" URL with a host.
    bool isConfigured() const;
    static bool isHttpsURL(const std::string& text);

    // What this build was configured with; empty values count as absent.
    static UpdateConfiguration fromBuild();
};

} // namespace vantorel
