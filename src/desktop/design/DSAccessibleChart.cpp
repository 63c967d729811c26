#include "desktop/design/DSAccessibleChart.h"

#include <QWidget>

#include <utility>

namespace vantorel {

DSAccessibleChart::DSAccessibleChart(QWidget* chart, Summary summary)
    : QAccessibleWidget(chart, QAccessible::Chart), summary_(std::move(summary)) {}

QString DSAccessibleChart::text(QAccessible::Text t) const {
    if (t == QAccessible::Description) return summary_();
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return summary_();
    return QAccessibleWidget::text(t);
}

} // namespace vantorel
