#pragma once

#include <string>
#include <vector>

#include "core/design/DSProgressCapsule.h"

namespace vantorel {

// A thin bar showing how one whole divides into toned parts, drawn from the
// leading edge over a neutral track.
struct DSSplitBar {
    struct Segment {
        std::string id;
        double fraction = 0;
        DSProgressCapsule::Tone tone = DSProgressCapsule::Tone::neutral;
        bool operator==(const Segment&) const = default;
    };
    // Where one segment lies, in points from the leading edge.
    struct Span {
        double x = 0;
        double width = 0;
        bool operator==(const Span&) const = default;
    };

    static constexpr double gap = 2;

    std::vector<Segment> segments{};
    double height = 6;

    // Non-finite and negative fractions become 0; when the rest add up to
    // more than 1 they are scaled to add up to exactly 1.
    static std::vector<double> normalise(const std::vector<double>& fractions);
    // The segments laid on a bar `width` points wide with 2-point gaps. The
    // widths share what the gaps leave, so a full bar ends exactly at the
    // track's end and never past it.
    std::vector<Span> layout(double width) const;

    bool operator==(const DSSplitBar&) const = default;
};

} // namespace vantorel
