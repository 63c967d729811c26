#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// A systemd user unit that a desktop launcher made for one application:
// "app[-<launcher>]-<app id>-<random>.scope" or
// "app[-<launcher>]-<app id>[@<random>].service" ("-" inside the id is
// escaped as \x2d, but some launchers leave it bare).
struct SystemdAppUnit {
    // The readings of the id, most likely first: without the launcher part,
    // then the whole remainder.
    std::vector<std::string> candidateIDs;
    bool flatpak = false;

    static std::optional<SystemdAppUnit> parse(std::string_view unitName);
};

} // namespace vantorel
