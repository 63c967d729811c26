/*
 * One application group's part of the live measured energy, compared field by field, icon path
 * included.
 */
#pragma once

#include <optional>
#include <string>

namespace vantorel {

struct LiveGroupShare {
    std::string id{};
    std::string name{};
    std::optional<std::string> iconPath{};
    double consumedFraction = 0; // 0–1

    bool operator==(const LiveGroupShare&) const = default;
};

} // namespace vantorel
