/*
 * Paints a DSSplitBar: the widget's fixed height is the bar's height rounded up, and each paint
 * fills a full-width capsule track, then asks the bar to lay out its segments at the current width
 * and fills each as a capsule in its tone's colour. setBar ignores a bar equal to the current one,
 * so repeating the same data causes no height change or repaint.
 */
#include "desktop/design/DSSplitBarView.h"

#include <QPainter>

#include <cmath>

#include "desktop/design/DSAccessible.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

DSSplitBarView::DSSplitBarView(DSSplitBar bar, QWidget* parent) : QWidget(parent), bar_(std::move(bar)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(bar_.height)));
    DSAccessible::setHidden(this);
}

void DSSplitBarView::setBar(const DSSplitBar& bar) {
    if (bar == bar_) return;
    bar_ = bar;
    setFixedHeight(static_cast<int>(std::ceil(bar_.height)));
    update();
}

// 200 is only a preferred width; the expanding policy takes whatever the layout gives.
QSize DSSplitBarView::sizeHint() const { return QSize(200, static_cast<int>(std::ceil(bar_.height))); }

void DSSplitBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = bar_.height;
    painter.fillPath(DSShape::capsule(QRectF(0, 0, width(), h)),
                     DSColorResolver::color(DSColor::fillTrack, palette()));
    const auto spans = bar_.layout(width());
    // Span i is coloured by segment i, so spans and segments are read in the same order.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // Spans with no width are skipped, as an empty capsule would draw nothing.
        if (spans[i].width <= 0) continue;
        painter.fillPath(DSShape::capsule(QRectF(spans[i].x, 0, spans[i].width, h)),
                         DSColorResolver::color(DSProgressCapsule::color(bar_.segments[i].tone), palette()));
    }
}

} // namespace vantorel
