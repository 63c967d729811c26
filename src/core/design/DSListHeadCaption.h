#pragma once

#include <string>

namespace vantorel {

// The caption at the trailing end of a list head. Over the rows' value
// column it keeps clear of their chevrons, so it lines up with the numbers.
struct DSListHeadCaption {
    std::string text{};
    bool overRowNumbers = false;
    bool rowsLead = true;

    double gutter() const {
        if (!overRowNumbers) return 0;
        return rowsLead ? 29 : 12;
    }

    bool operator==(const DSListHeadCaption&) const = default;
};

} // namespace vantorel
