#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/viewmodel/PopoverBreakdown.h"

namespace vantorel {

// The applications group's list: at most three rows, then a closing row to
// all applications carrying what the shown rows leave of the group figure,
// every figure added up in the steps it is printed in.
struct PopoverAppListRows {
    static constexpr std::size_t visibleLimit = 3;

    std::vector<PopoverBreakdown::Row> visible{};
    double othersWatts = 0;
    bool hasClosingRow = false;
    std::string closingTitle{}; // "All apps (n)"

    static PopoverAppListRows make(const PopoverBreakdown& breakdown);
    // A row's secondary value: "frees" and the minutes from one minute on,
    // "—" below; none without a promise.
    static std::optional<std::string> givesBack(const PopoverBreakdown::Row& row);
};

} // namespace vantorel
