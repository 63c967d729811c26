#pragma once

#include <optional>
#include <string>

#include "core/design/DSColor.h"

namespace vantorel {

struct DSRangeLegend {
    // One legend entry: a tone and a template whose one "%@" takes the number.
    struct Item {
        DSColor tone = DSColor::textPrimary;
        std::string templateText{};
        std::string number{};
        std::optional<std::string> unit{};
        bool operator==(const Item&) const = default;
    };
};

} // namespace vantorel
