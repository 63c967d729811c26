/*
 * A panel that stacks added rows in a column and paints behind them: a filled rounded rectangle
 * with a one-pixel outline, then a hairline above every row after the first. The 1 px layout
 * spacing is the gap each hairline is drawn in, and separatorInset_ sets where the hairlines start
 * from the leading edge.
 */
#include "desktop/stats/battery/BatteryRowList.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "desktop/design/DSColorResolver.h"

namespace vantorel {

BatteryRowList::BatteryRowList(int separatorInset, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), separatorInset_(separatorInset) {
    column_->setContentsMargins(0, 2, 0, 2);
    column_->setSpacing(1); // the hairline's room
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BatteryRowList::addRow(QWidget* row) {
    // Rows become children of the panel, so they are deleted with it.
    row->setParent(this);
    column_->addWidget(row);
}

int BatteryRowList::rowCount() const { return column_->count(); }

void BatteryRowList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The half-pixel inset centres the 1 px outline on pixel rows, so its outer edge is not
    // clipped by the widget's bounds.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(panel, DSColorResolver::color(DSColor::fillRaised, palette()));
    p.setPen(QPen(DSColorResolver::color(DSColor::separator, palette()), 1));
    p.drawPath(panel);
    // Starting at 1 draws no line above the first row; items that are not widgets are skipped. A
    // row whose top is 39 gets its line at y 38.5, inside the 1 px gap.
    for (int i = 1; i < column_->count(); ++i) {
        const auto* row = column_->itemAt(i)->widget();
        if (!row) continue;
        const double y = row->geometry().top() - 0.5;
        p.drawLine(QPointF(separatorInset_, y), QPointF(width() - 1, y));
    }
}

} // namespace vantorel
