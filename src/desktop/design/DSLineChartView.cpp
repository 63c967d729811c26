/*
 * Paints a line chart into an image that is kept between paints: grid lines with right-aligned
 * titles, tick lines, curves clipped around those titles, an optional rail of shaded spans, and
 * tick labels. paintEvent reuses the image while its pixel size, device ratio and palette key
 * still match; setChart and palette, font or style changes discard it. draw takes title boxes and
 * tick labels from the public gridTitleBoxes and tickLabels, so callers can check where each one
 * lands. An accessibility factory, installed once per process, gives each chart an interface that
 * reads summary().
 */
#include "desktop/design/DSLineChartView.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>
#include <mutex>

#include "core/design/DSChart.h"
#include "core/design/DSText.h"
#include "core/text/Strings.h"
#include "desktop/design/DSAccessibleChart.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

namespace {
// Clear space kept between a grid title and a curve crossing it.
constexpr double kTitleClearance = 2;

// Only this class, matched by its qualified name, gets past the check, so the static_cast is to
// the right type; any other class gets nullptr.
QAccessibleInterface* lineFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("vantorel::DSLineChartView") || !object || !object->isWidgetType()) return nullptr;
    auto* chart = static_cast<DSLineChartView*>(object);
    // The interface calls the lambda whenever it is asked, so the summary it reads reflects the
    // chart at that moment.
    return new DSAccessibleChart(chart, [chart] { return chart->summary(); });
}
} // namespace

DSLineChartView::DSLineChartView(DSLineChart chart, QWidget* parent) : QWidget(parent), chart_(std::move(chart)) {
    // Before anything could ask for the chart's interface and have it cached.
    static std::once_flag once;
    // call_once installs the factory only once, when the first chart is built, whichever thread
    // builds it.
    std::call_once(once, [] { QAccessible::installFactory(lineFactory); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Joins the first and last tick titles as a span and every non-empty grid title as a scale,
// separated by semicolons; with fewer than two ticks and no titled grid line the result is empty.
QString DSLineChartView::summary() const {
    QStringList parts;
    if (chart_.ticks.size() > 1)
        parts << QString::fromStdString(
            Strings::chartSummarySpan(chart_.ticks.front().title, chart_.ticks.back().title));
    QStringList scale;
    for (const auto& line : chart_.grid)
        if (!line.title.empty()) scale << QString::fromStdString(line.title);
    if (!scale.isEmpty())
        parts << QString::fromStdString(Strings::chartSummaryScale(scale.join(QStringLiteral(", ")).toStdString()));
    return parts.join(QStringLiteral("; "));
}

void DSLineChartView::setChart(const DSLineChart& chart) {
    if (chart == chart_) return;
    chart_ = chart;
    picture_ = QImage();
    updateGeometry();
    update();
}

// 280 is only a preferred width; the height is the chart's total height, held by the Fixed
// vertical policy.
QSize DSLineChartView::sizeHint() const { return {280, static_cast<int>(std::ceil(chart_.totalHeight()))}; }

QSize DSLineChartView::minimumSizeHint() const { return {0, sizeHint().height()}; }

void DSLineChartView::changeEvent(QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::PaletteChange || type == QEvent::FontChange || type == QEvent::StyleChange) {
        picture_ = QImage();
        update();
    }
    QWidget::changeEvent(event);
}

// Each titled grid line gets a box flush with the right edge, one footnote line tall, one point
// wider than its text and raised by gridTitleRise above the line. The boxes follow grid order and
// skip untitled lines, and draw depends on that order.
QList<QRectF> DSLineChartView::gridTitleBoxes(double w) const {
    QList<QRectF> boxes;
    const QFontMetricsF metrics(DSTypography::font(DSText::footnote));
    const double line = DSTypography::lineBox(DSText::footnote);
    const double top = chart_.topInset();
    for (const auto& grid : chart_.grid) {
        if (grid.title.empty()) continue;
        const double textWidth = metrics.horizontalAdvance(QString::fromStdString(grid.title)) + 1;
        const double y = top + chart_.y(grid.value, chart_.height) - DSLineChart::gridTitleRise;
        boxes.append(QRectF(w - textWidth, y, textWidth, line));
    }
    return boxes;
}

void DSLineChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QTransform device = p.deviceTransform();
    const double scale = device.m11();
    // Only a plain scale (the pixel ratio) and a shift can reuse the
    // picture; anything else is drawn directly.
    if (device.type() > QTransform::TxScale || !(scale > 0) || !qFuzzyCompare(scale, device.m22())) {
        draw(p);
        return;
    }
    // Example: a 300 by 120 widget at scale 2.0 needs a 600 by 240 image.
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    const qint64 key = palette().cacheKey();
    // Redraws when the size, the ratio or the palette's cache key differs; setChart and
    // changeEvent force a redraw by emptying the image.
    if (picture_.size() != pixels || !qFuzzyCompare(picture_.devicePixelRatio(), scale) || pictureKey_ != key) {
        picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(scale);
        // Filled transparent so that whatever lies behind the widget shows through between the
        // strokes.
        picture_.fill(Qt::transparent);
        QPainter cache(&picture_);
        draw(cache);
        pictureKey_ = key;
    }
    p.drawImage(QPointF(0, 0), picture_);
}

void DSLineChartView::draw(QPainter& p) const {
    using K = DSLineChart::SegmentKind;
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = chart_.height;
    const double top = chart_.topInset();
    const QColor grid = DSColorResolver::color(DSChart::gridMinor, palette());
    const QColor tertiary = DSColorResolver::color(DSColor::textTertiary, palette());
    const QFont font = DSTypography::font(DSText::footnote);
    p.setFont(font);

    const QList<QRectF> titles = gridTitleBoxes(w);
    int title = 0;
    for (const auto& line : chart_.grid) {
        const double y = top + chart_.y(line.value, h);
        p.fillRect(QRectF(0, y, w, 1), grid);
        if (line.title.empty()) continue;
        p.setPen(tertiary);
        // titles holds one box per titled line, in the same order, so the counter moves only for
        // titled lines and stays in step with them.
        p.drawText(titles[title++], Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(line.title));
    }
    // Each tick is a one-point-wide line that spans the plot's height.
    for (const auto& tick : chart_.ticks) p.fillRect(QRectF(chart_.x(tick.at, w), top, 1, h), grid);

    p.save();
    if (!titles.isEmpty()) {
        // The curves pass behind the titles, not through them. A region of
        // rectangles clips far faster than a path.
        QRegion clear(QRectF(-2, top - 2, w + 4, h + 4).toAlignedRect());
        for (const auto& box : titles)
            clear -= QRegion(box.adjusted(-kTitleClearance, 0, kTitleClearance, 0).toAlignedRect());
        p.setClipRegion(clear);
    }
    QPen pen(DSColorResolver::color(DSChart::line, palette()), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const auto& segment : chart_.segments) {
        // Only line and step segments are stroked here; shaded segments are drawn on the rail
        // below.
        if (segment.kind != K::line && segment.kind != K::step) continue;
        const auto points = chart_.path(segment, w, h);
        // A path with fewer than two points cannot form a polyline, so it is skipped.
        if (points.size() < 2) continue;
        // A polyline strokes far faster than the same open path.
        QPolygonF polyline;
        polyline.reserve(static_cast<qsizetype>(points.size()));
        // Path points are relative to the plot, so the top inset shifts them down.
        for (const auto& point : points) polyline.append(QPointF(point.x, top + point.y));
        p.drawPolyline(polyline);
    }
    // Restoring drops the clip before the rail and the labels, so title boxes cannot cut them.
    p.restore();

    // Below the plot, y moves down by the rail gap and rail height when there is a rail, then by
    // the label gap.
    double y = top + h;
    if (chart_.hasRail()) {
        y += DSLineChart::railGap;
        const QColor rail = DSColorResolver::color(DSColor::dataSecondary, palette());
        for (const auto& segment : chart_.segments) {
            if (segment.kind != K::shaded) continue;
            const auto span = chart_.rail(segment, w);
            // Each shaded segment becomes a capsule railHeight tall across its span.
            p.fillPath(DSShape::capsule(QRectF(span.x, y, span.width, DSLineChart::railHeight)), rail);
        }
        y += DSLineChart::railHeight;
    }
    if (!chart_.ticks.empty()) {
        y += DSLineChart::labelGap;
        p.setPen(tertiary);
        const QFontMetricsF metrics(font);
        // Only the labels that tickLabels keeps are drawn, each vertically centred in a row
        // labelRow tall.
        for (const auto& shown : tickLabels(w)) {
            const QString label = QString::fromStdString(chart_.ticks[shown.tick].title);
            p.drawText(QRectF(shown.x, y, shown.width, DSLineChart::labelRow),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
        }
    }
}

// Walks the ticks left to right and starts each label 3 points right of its tick; end starts far
// to the left, so the first non-empty label always fits. Example: a label at x 3 that is 25 wide
// ends at 28; a next label at 31 is dropped because 31 < 28 + 4, while one at 33 is kept.
std::vector<DSLineChartView::TickLabel> DSLineChartView::tickLabels(double width) const {
    // A label that would touch the one before it is left out; its tick line stays.
    constexpr double minimumGap = 4;
    const QFontMetricsF metrics(DSTypography::font(DSText::footnote));
    std::vector<TickLabel> labels;
    double end = -1e9;
    for (std::size_t i = 0; i < chart_.ticks.size(); ++i) {
        const QString label = QString::fromStdString(chart_.ticks[i].title);
        // An untitled tick gets no label and leaves end where it was.
        if (label.isEmpty()) continue;
        const double x = chart_.x(chart_.ticks[i].at, width) + 3;
        if (x < end + minimumGap) continue;
        const double w = metrics.horizontalAdvance(label) + 1;
        labels.push_back({i, x, w});
        end = x + w;
    }
    return labels;
}

} // namespace vantorel
