#pragma once

#include <array>

#include "core/design/DSColor.h"

namespace vantorel {

// Chart parts mapped onto colour roles, so charts follow the appearance the
// same way text does.
struct DSChart {
    enum class Series { apps, baseline };

    static constexpr DSColor line = DSColor::dataPrimary;
    static constexpr DSColor gridMinor = DSColor::fillFaint;
    static constexpr DSColor appsFill = DSColor::dataPrimary;
    static constexpr DSColor appsPeakFill = DSColor::textPrimary;
    static constexpr DSColor baselineFill = DSColor::dataSecondary;
    static constexpr DSColor columnHighlight = DSColor::fillSubtle;
    static constexpr DSColor axis = DSColor::separator;
    static constexpr DSColor averageRule = DSColor::textTertiary;
    // Points drawn, points left out; the average line is 1 point wide.
    static constexpr std::array<double, 2> averageDash{3, 3};
    // A column's gradient ends at this share of its colour's own opacity.
    static constexpr double columnBottomOpacity = 0.62;

    static constexpr DSColor fill(Series series) { return series == Series::apps ? appsFill : baselineFill; }
};

} // namespace vantorel
