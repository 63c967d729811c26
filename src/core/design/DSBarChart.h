#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/design/DSChartValue.h"
#include "core/design/DSColor.h"
#include "core/support/Instant.h"

namespace vantorel {

// A row of columns stacked from an application and a baseline segment. The
// chart does no scaling: every height arrives as a fraction of the plot, and
// the caller names what the top stands for with `ceilingValue`.
struct DSBarChart {
    struct Bar {
        Instant id{};
        double apps = 0;
        double baseline = 0;
        std::optional<DSColor> tone{};
        bool operator==(const Bar&) const = default;
    };

    static constexpr double spacing = 4;
    // Within this distance of the plot's top, the average label would meet
    // the ceiling mark.
    static constexpr double crowdedTop = 30;

    std::vector<Bar> bars{};
    std::vector<std::string> axisLabels{};
    bool hasAxisFormatter = false;
    double height = 92;
    std::optional<Instant> selection{};
    std::optional<Instant> peak{};
    bool showsLegend = true;
    std::optional<double> average{};
    std::optional<DSChartValue> averageValue{};
    std::optional<DSChartValue> ceilingValue{};
    std::optional<double> maxColumnWidth{};

    // Every stride-th column carries a date label, so at most five do.
    static std::size_t axisStride(std::size_t count);
    static bool isLabelled(std::size_t index, std::size_t count);
    struct Span {
        double x = 0;
        double width = 0;
        bool operator==(const Span&) const = default;
    };
    // The columns across a plot `width` wide, 4 points apart: sharing the
    // width, or packed to the leading edge at most `maxColumnWidth` wide.
    std::vector<Span> columnSpans(double width) const;
    // The width the packed columns take; none when they spread.
    std::optional<double> columnsWidth() const;
    // The dashed average is drawn only strictly inside 0.04–0.96.
    bool showsAverageRule() const;
    bool labelSitsBelowRule() const;
    bool isSelected(const Bar& bar) const;
    // A selected column is not also drawn as the peak.
    bool isPeak(const Bar& bar) const;
    DSColor appsTone(const Bar& bar) const;
    // What tapping a column hands to the caller: none un-selects.
    std::optional<Instant> tapResult(const Bar& bar) const;

    bool operator==(const DSBarChart&) const = default;
};

} // namespace vantorel
