/*
 * Gives content a rounded surface: the padding becomes the vertical layout's margins, and
 * paintEvent fills the whole rect in the emphasis's colour, then strokes a separator-coloured
 * hairline inside the edge.
 */
#include "desktop/design/DSCard.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "core/design/DSLayout.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

DSCard::DSCard(Emphasis emphasis, double radius, double padding, QWidget* parent)
    : QWidget(parent), emphasis_(emphasis), radius_(radius), layout_(new QVBoxLayout(this)) {
    // Layout margins are whole pixels, so the padding is rounded to nearest: 12.5 becomes 13.
    const int p = static_cast<int>(std::lround(padding));
    layout_->setContentsMargins(p, p, p, p);
    layout_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DSCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const auto fill = emphasis_ == Emphasis::raised ? DSColor::fillRaised : DSColor::fillSubtle;
    painter.fillPath(DSShape::continuousRect(bounds, radius_), DSColorResolver::color(fill, palette()));
    // Stroked inside the edge: the path is inset by half the line width.
    const double half = DSLayout::hairline / 2;
    QPen pen(DSColorResolver::color(DSColor::separator, palette()), DSLayout::hairline);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half width so the border's curve stays parallel to the
    // fill's.
    painter.drawPath(DSShape::continuousRect(bounds.adjusted(half, half, -half, -half), radius_ - half));
}

} // namespace vantorel
