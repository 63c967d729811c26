#pragma once

#include <functional>

#include "desktop/design/DSAccessibleItems.h"

namespace vantorel {

// The accessible face of a chart that draws its marks itself: a chart whose
// description is its summary, and whose name is the caller's accessible name
// or, without one, the summary too. Its marks are items where the chart
// gives them (a bar chart's columns), none otherwise.
class DSAccessibleChart final : public DSAccessibleItems {
public:
    using Summary = std::function<QString()>;

    DSAccessibleChart(QWidget* chart, Summary summary, Count count = {}, MakeItem makeItem = {});

    QString text(QAccessible::Text t) const override;

private:
    Summary summary_;
};

} // namespace vantorel
