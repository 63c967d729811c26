/*
 * Lays out and paints a one-line chart legend of samples and titles. Title widths measured in the
 * footnote font are passed to DSChartLegend::layout, which returns swatch and title positions;
 * sizeHint and paintEvent each redo that layout rather than caching it. The accessible name is the
 * titles joined by commas, rebuilt by the constructor and by setLegend.
 */
#include "desktop/design/DSChartLegendView.h"

#include <QPainter>

#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

DSChartLegendView::DSChartLegendView(DSChartLegend legend, QWidget* parent) : QWidget(parent), legend_(std::move(legend)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QStringList titles;
    for (const auto& item : legend_.items) titles << QString::fromStdString(item.title);
    setAccessibleName(titles.join(QStringLiteral(", ")));
}

void DSChartLegendView::setLegend(const DSChartLegend& legend) {
    // An unchanged legend skips the geometry update and repaint.
    if (legend == legend_) return;
    legend_ = legend;
    QStringList titles;
    for (const auto& item : legend_.items) titles << QString::fromStdString(item.title);
    setAccessibleName(titles.join(QStringLiteral(", ")));
    // The size hint depends on the titles, so the layout is told to ask again.
    updateGeometry();
    update();
}

std::vector<DSChartLegend::Entry> DSChartLegendView::entries() const {
    const QFontMetricsF metrics(DSTypography::font(DSText::footnote));
    std::vector<double> widths;
    widths.reserve(legend_.items.size());
    // Widths are pushed in item order, so each layout entry lines up by index with its item.
    for (const auto& item : legend_.items) widths.push_back(metrics.horizontalAdvance(QString::fromStdString(item.title)));
    return legend_.layout(widths, DSTypography::lineBox(DSText::footnote));
}

QSize DSChartLegendView::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(DSChartLegend::width(entries()))),
                 static_cast<int>(std::ceil(DSTypography::lineBox(DSText::footnote))));
}

// The width may shrink to nothing; paintEvent cuts or drops the titles that no longer fit.
QSize DSChartLegendView::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void DSChartLegendView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = DSTypography::font(DSText::footnote);
    const QFontMetricsF metrics(font);
    const double baseline = DSTypography::baselineOffset(DSText::footnote);
    const QColor ink = DSColorResolver::color(DSColor::textTertiary, palette());
    const auto laid = entries();
    for (std::size_t i = 0; i < laid.size(); ++i) {
        const auto& e = laid[i];
        // Each laid-out entry is paired with the item at the same index.
        const auto& item = legend_.items[i];
        // An entry past the edge is cut with an ellipsis; one without room
        // for even that is left out with its sample.
        const double room = width() - e.titleX;
        const QString title = metrics.elidedText(QString::fromStdString(item.title), Qt::ElideRight, std::max(room, 0.0));
        // The loop stops at the first title elided to nothing, so no entry after it is drawn
        // either.
        if (title.isEmpty()) break;
        const QRectF swatch(e.swatchX, e.swatchY, e.swatchWidth, e.swatchHeight);
        painter.fillPath(DSShape::continuousRect(swatch, e.swatchRadius),
                         DSColorResolver::color(item.sample.color, palette()));
        painter.setPen(ink);
        DSTypography::drawLine(painter, QPointF(e.titleX, baseline), font, title, false);
    }
}

} // namespace vantorel
