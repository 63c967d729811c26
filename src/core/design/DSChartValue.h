#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/design/NumberParts.h"

namespace vantorel {

// The formatted number and unit a chart mark carries.
struct DSChartValue {
    std::string number;
    std::optional<std::string> unit{};

    static DSChartValue from(const NumberParts& parts) { return {parts.number, parts.unit}; }

    bool operator==(const DSChartValue&) const = default;
};

} // namespace vantorel
