#pragma once

#include <string>
#include <vector>

#include "core/design/DSColor.h"

namespace vantorel {

// The one-line legend under a line chart: per series a small sample of how
// it is drawn (a filled area or a line) and its title. Titles identify the
// entries, so one legend's titles are distinct.
struct DSChartLegend {
    enum class SampleKind { area, line };
    struct Sample {
        SampleKind kind = SampleKind::area;
        DSColor color = DSColor::dataPrimary;
        bool operator==(const Sample&) const = default;
    };
    struct Item {
        Sample sample{};
        std::string title{};
        const std::string& id() const { return title; }
        bool operator==(const Item&) const = default;
    };
    // Where one entry lies, in points from the leading edge and from the
    // top of the line box.
    struct Entry {
        double swatchX = 0;
        double swatchY = 0;
        double swatchWidth = 0;
        double swatchHeight = 0;
        double swatchRadius = 0;
        double titleX = 0;
        double width = 0;
        bool operator==(const Entry&) const = default;
    };

    static constexpr double entrySpacing = 14;
    static constexpr double titleSpacing = 5;
    static constexpr double swatchWidth = 10;
    static constexpr double areaHeight = 10;
    static constexpr double areaRadius = 2;
    static constexpr double lineHeight = 1.5;

    std::vector<Item> items{};

    // The entries laid in a row, given each title's width and the height of
    // the line; every sample is centred on its title's line.
    std::vector<Entry> layout(const std::vector<double>& titleWidths, double lineBox) const;
    // The width of the whole row.
    static double width(const std::vector<Entry>& entries);

    bool operator==(const DSChartLegend&) const = default;
};

} // namespace vantorel
