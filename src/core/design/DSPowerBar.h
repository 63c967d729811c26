#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/design/DSBarLegend.h"
#include "core/design/DSSplitBar.h"

namespace vantorel {

// A titled total over a split bar, with legend lines and a caption under
// them; `info` is the explanation behind the title's info dot.
struct DSPowerBar {
    std::string title{};
    std::optional<std::string> info{};
    std::optional<std::string> caption{};
    std::string total{};
    std::optional<std::string> totalUnit{};
    std::vector<DSSplitBar::Segment> segments{};
    std::vector<DSBarLegend::Item> legend{};
    std::optional<std::string> legendCaption{};

    bool operator==(const DSPowerBar&) const = default;
};

} // namespace vantorel
