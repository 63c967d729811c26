#include "desktop/design/DSLineChartView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/design/DSChart.h"
#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

DSLineChartView::DSLineChartView(DSLineChart chart, QWidget* parent) : QWidget(parent), chart_(std::move(chart)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DSLineChartView::setChart(const DSLineChart& chart) {
    if (chart == chart_) return;
    chart_ = chart;
    updateGeometry();
    update();
}

QSize DSLineChartView::sizeHint() const { return {280, static_cast<int>(std::ceil(chart_.totalHeight()))}; }

QSize DSLineChartView::minimumSizeHint() const { return {0, sizeHint().height()}; }

void DSLineChartView::paintEvent(QPaintEvent*) {
    using K = DSLineChart::SegmentKind;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = chart_.height;
    const QColor grid = DSColorResolver::color(DSChart::gridMinor, palette());
    const QColor tertiary = DSColorResolver::color(DSColor::textTertiary, palette());
    const QFont font = DSTypography::font(DSText::footnote);
    p.setFont(font);

    for (const auto& line : chart_.grid) {
        const double y = chart_.y(line.value, h);
        p.fillRect(QRectF(0, y, w, 1), grid);
        if (line.title.empty()) continue;
        p.setPen(tertiary);
        p.drawText(QRectF(0, y - 12, w, DSTypography::lineBox(DSText::footnote)),
                   Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(line.title));
    }
    for (const auto& tick : chart_.ticks) p.fillRect(QRectF(chart_.x(tick.at, w), 0, 1, h), grid);

    QPen pen(DSColorResolver::color(DSChart::line, palette()), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const auto& segment : chart_.segments) {
        if (segment.kind != K::line && segment.kind != K::step) continue;
        const auto points = chart_.path(segment, w, h);
        if (points.size() < 2) continue;
        // A polyline strokes far faster than the same open path.
        QPolygonF polyline;
        polyline.reserve(static_cast<qsizetype>(points.size()));
        for (const auto& point : points) polyline.append(QPointF(point.x, point.y));
        p.drawPolyline(polyline);
    }

    double y = h;
    if (chart_.hasRail()) {
        y += DSLineChart::railGap;
        const QColor rail = DSColorResolver::color(DSColor::dataSecondary, palette());
        for (const auto& segment : chart_.segments) {
            if (segment.kind != K::shaded) continue;
            const auto span = chart_.rail(segment, w);
            p.fillPath(DSShape::capsule(QRectF(span.x, y, span.width, DSLineChart::railHeight)), rail);
        }
        y += DSLineChart::railHeight;
    }
    if (!chart_.ticks.empty()) {
        y += DSLineChart::labelGap;
        p.setPen(tertiary);
        const QFontMetricsF metrics(font);
        for (const auto& tick : chart_.ticks) {
            const QString title = QString::fromStdString(tick.title);
            p.drawText(QRectF(chart_.x(tick.at, w) + 3, y, metrics.horizontalAdvance(title) + 1, DSLineChart::labelRow),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        }
    }
}

} // namespace vantorel
