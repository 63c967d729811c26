/*
 * Turns a self-drawn chart into an accessible Chart interface whose description, and by default
 * its name, come from a summary callback.
 */
#include "desktop/design/DSAccessibleChart.h"

#include <QWidget>

#include <utility>

namespace vantorel {

// An empty Count is replaced by one returning 0, so childCount never calls an empty std::function.
// child() then rejects every index, so an empty makeItem is never called.
DSAccessibleChart::DSAccessibleChart(QWidget* chart, Summary summary, Count count, MakeItem makeItem)
    : DSAccessibleItems(chart, QAccessible::Chart, count ? std::move(count) : Count([] { return 0; }),
                        std::move(makeItem)),
      summary_(std::move(summary)) {}

QString DSAccessibleChart::text(QAccessible::Text t) const {
    if (t == QAccessible::Description) return summary_();
    // A caller-set accessible name wins over the summary; only an empty name falls back to it.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return summary_();
    return DSAccessibleItems::text(t);
}

} // namespace vantorel
