/*
 * Declares the fixed type scale as constexpr styles. Each one gives, in order, point size, weight,
 * tracking, line height and whether digits are tabular.
 */
#pragma once

#include "core/design/DSTextStyle.h"

namespace vantorel {

// The type scale. `caption` and `sectionCaps` hold equal values but are
// separate styles.
struct DSText {
    using W = DSFontWeight;
    // title2 and tileValue share size, tracking and line box, and tileValue is semibold with
    // tabular digits.
    static constexpr DSTextStyle title2{17, W::regular, -0.43, 22, false};
    static constexpr DSTextStyle title3{15, W::regular, -0.23, 20, false};
    static constexpr DSTextStyle pageTitle{16, W::semibold, -0.43, 21, false};
    static constexpr DSTextStyle body{13, W::regular, -0.08, 16, false};
    static constexpr DSTextStyle callout{12, W::regular, 0, 15, false};
    static constexpr DSTextStyle subheadline{11, W::regular, 0.06, 14, false};
    static constexpr DSTextStyle footnote{10, W::regular, 0.12, 13, false};
    static constexpr DSTextStyle caption{10, W::medium, 0.12, 13, false};
    static constexpr DSTextStyle sectionCaps{10, W::medium, 0.12, 13, false};
    // Window rows and their metrics share 12.5 pt on a 16-pt line, and the metric is medium weight
    // and tabular so digits keep equal width.
    static constexpr DSTextStyle windowRow{12.5, W::regular, 0, 16, false};
    static constexpr DSTextStyle windowMetric{12.5, W::medium, 0, 16, true};
    // metricRow uses title3's size, tracking and line box, set medium with tabular digits.
    static constexpr DSTextStyle metricRow{15, W::medium, -0.23, 20, true};
    static constexpr DSTextStyle metricLarge{22, W::medium, -0.26, 26, true};
    static constexpr DSTextStyle tileValue{17, W::semibold, -0.43, 22, true};
};

} // namespace vantorel
