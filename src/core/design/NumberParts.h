#pragma once

#include <optional>
#include <string>

namespace vantorel {

// A number and its unit drawn in two styles side by side; no unit when the
// number is the placeholder "—".
struct NumberParts {
    std::string number;
    std::optional<std::string> unit;

    bool operator==(const NumberParts&) const = default;
};

} // namespace vantorel
