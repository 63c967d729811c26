#include "desktop/design/DSBarChartView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/design/DSChart.h"
#include "core/design/DSTemplateParts.h"
#include "core/design/DSText.h"
#include "core/text/Strings.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

namespace {
constexpr double kRadius = 4;
constexpr double kDateTop = 3;
constexpr double kTick = 3;
constexpr double kTickGap = 2;
constexpr double kLabelTop = 5;
constexpr double kLegendTop = 7;
constexpr double kPillPadding = 4;

QPainterPath topRounded(const QRectF& rect, double radius) {
    QPainterPath square;
    square.addRect(rect);
    return DSShape::continuousRect(rect.adjusted(0, 0, 0, radius), radius).intersected(square);
}

// A value pill: the template's words in the tertiary colour, the number in
// the secondary one, the unit after a thin space.
QSizeF drawPill(QPainter& p, const QPalette& palette, const DSChartValue& value, const std::string& templ,
                QPointF anchor, Qt::Alignment align, bool measureOnly = false) {
    const auto parts = DSTemplateParts::of(templ);
    const QFont font = DSTypography::font(DSText::footnote);
    const QFontMetricsF m(font);
    struct Piece {
        QString text;
        DSColor tone;
        QFont font;
    };
    std::vector<Piece> pieces;
    if (!parts.before.empty()) pieces.push_back({QString::fromStdString(parts.before), DSColor::textTertiary, font});
    pieces.push_back({QString::fromStdString(value.number), DSColor::textSecondary, font});
    if (value.unit) {
        const QString unit = QString::fromStdString(*value.unit);
        pieces.push_back({QString(QChar(0x2009)) + unit, DSColor::textTertiary,
                          DSTypography::font(DSValue::unitStyle(DSText::footnote, unit))});
    }
    if (!parts.after.empty()) pieces.push_back({QString::fromStdString(parts.after), DSColor::textTertiary, font});
    double textWidth = 0;
    for (const auto& piece : pieces) textWidth += QFontMetricsF(piece.font).horizontalAdvance(piece.text);
    const QSizeF size(textWidth + 2 * kPillPadding, DSTypography::lineBox(DSText::footnote));
    if (measureOnly) return size;
    QRectF box(QPointF(0, 0), size);
    if (align & Qt::AlignRight) box.moveRight(anchor.x());
    else box.moveLeft(anchor.x());
    if (align & Qt::AlignBottom) box.moveBottom(anchor.y());
    else box.moveTop(anchor.y());
    // The faint fill alone lets a column under the label show through its
    // text; the opaque surface under it keeps the label readable over bars.
    const QPainterPath pill = DSShape::continuousRect(box, 3);
    p.fillPath(pill, DSColorResolver::color(DSColor::surfaceOpaque, palette));
    p.fillPath(pill, DSColorResolver::color(DSColor::fillFaint, palette));
    double x = box.left() + kPillPadding;
    const double baseline = box.top() + DSTypography::baselineOffset(DSText::footnote);
    for (const auto& piece : pieces) {
        p.setFont(piece.font);
        p.setPen(DSColorResolver::color(piece.tone, palette));
        p.drawText(QPointF(x, baseline), piece.text);
        x += QFontMetricsF(piece.font).horizontalAdvance(piece.text);
    }
    return size;
}
} // namespace

DSBarChartView::DSBarChartView(DSBarChart chart, AxisFormatter axisFormatter, OnSelect onSelect, QWidget* parent)
    : QWidget(parent),
      chart_(std::move(chart)),
      axisFormatter_(std::move(axisFormatter)),
      onSelect_(std::move(onSelect)),
      legend_(new DSBarLegendView({{DSBarLegend::Item::column(DSChart::Series::apps, Strings::chartLegendApps()),
                                    DSBarLegend::Item::column(DSChart::Series::baseline,
                                                              Strings::chartLegendBaseline())}},
                                  this)) {
    chart_.hasAxisFormatter = static_cast<bool>(axisFormatter_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    legend_->setVisible(chart_.showsLegend);
    if (onSelect_) setCursor(Qt::PointingHandCursor);
}

void DSBarChartView::setChart(const DSBarChart& chart) {
    chart_ = chart;
    chart_.hasAxisFormatter = static_cast<bool>(axisFormatter_);
    legend_->setVisible(chart_.showsLegend);
    updateGeometry();
    update();
}

double DSBarChartView::axisHeight() const {
    const double line = DSTypography::lineBox(DSText::footnote);
    if (axisFormatter_) return kDateTop + kTick + kTickGap + line;
    if (!chart_.axisLabels.empty()) return kLabelTop + line;
    return 0;
}

double DSBarChartView::legendTop() const { return chart_.height + 1 + axisHeight() + kLegendTop; }

QSize DSBarChartView::sizeHint() const {
    double h = chart_.height + 1 + axisHeight();
    if (chart_.showsLegend) h += kLegendTop + legend_->sizeHint().height();
    return {280, static_cast<int>(std::ceil(h))};
}

QSize DSBarChartView::minimumSizeHint() const { return {0, sizeHint().height()}; }

std::optional<std::size_t> DSBarChartView::columnAt(QPointF point) const {
    if (point.y() < 0 || point.y() > chart_.height) return std::nullopt;
    const auto spans = chart_.columnSpans(width());
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (point.x() >= spans[i].x && point.x() < spans[i].x + spans[i].width) return i;
    return std::nullopt;
}

void DSBarChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (!onSelect_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    if (const auto index = columnAt(event->position())) onSelect_(chart_.tapResult(chart_.bars[*index]));
}

void DSBarChartView::paintEvent(QPaintEvent*) {
    if (chart_.showsLegend) {
        const int top = static_cast<int>(std::round(legendTop()));
        legend_->setGeometry(0, top, width(), legend_->heightForWidth(width()));
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintColumns(p);
    p.fillRect(QRectF(0, chart_.height, width(), 1), DSColorResolver::color(DSChart::axis, palette()));
    paintAxis(p);
    paintMarks(p);
}

void DSBarChartView::paintColumns(QPainter& p) {
    const auto spans = chart_.columnSpans(width());
    const double h = chart_.height;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto& bar = chart_.bars[i];
        const double appsH = std::max(bar.apps * h, 0.0);
        const double baseH = std::max(bar.baseline * h, 0.0);
        const double gap = bar.baseline > 0 ? 1 : 0;
        // 1 point of padding either side, shown as the highlight's rim.
        const QRectF column(spans[i].x + 1, 0, std::max(spans[i].width - 2, 0.0), h);
        if (chart_.isSelected(bar) || chart_.isPeak(bar)) {
            const double top = h - appsH - baseH - gap;
            p.fillPath(DSShape::continuousRect(QRectF(spans[i].x, top, spans[i].width, h - top), kRadius),
                       DSColorResolver::color(DSChart::columnHighlight, palette()));
        }
        const QRectF apps(column.x(), h - appsH, column.width(), appsH);
        const QRectF base(column.x(), apps.top() - gap - baseH, column.width(), baseH);
        if (appsH > 0) {
            const QColor tone = DSColorResolver::color(chart_.appsTone(bar), palette());
            QPainterPath shape;
            if (bar.baseline <= 0) shape = topRounded(apps, kRadius);
            else shape.addRect(apps);
            p.fillPath(shape, DSColorResolver::columnFill(tone, apps));
        }
        if (baseH > 0) p.fillPath(topRounded(base, kRadius), DSColorResolver::color(DSChart::baselineFill, palette()));
    }
}

void DSBarChartView::paintAxis(QPainter& p) {
    const QFont font = DSTypography::font(DSText::footnote);
    const double line = DSTypography::lineBox(DSText::footnote);
    p.setFont(font);
    p.setPen(DSColorResolver::color(DSColor::textTertiary, palette()));
    const double top = chart_.height + 1;
    if (axisFormatter_) {
        const auto spans = chart_.columnSpans(width());
        const QColor axis = DSColorResolver::color(DSChart::axis, palette());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if (!DSBarChart::isLabelled(i, spans.size())) continue;
            const double mid = spans[i].x + spans[i].width / 2;
            p.fillRect(QRectF(mid - 0.5, top + kDateTop, 1, kTick), axis);
            const QString label = axisFormatter_(chart_.bars[i].id);
            // Never truncated: the label may reach beyond its cell, but is
            // kept inside the chart so the first and last stay whole.
            const double w = QFontMetricsF(font).horizontalAdvance(label) + 1;
            const double x = std::clamp(mid - w / 2, 0.0, std::max(width() - w, 0.0));
            const QRectF box(x, top + kDateTop + kTick + kTickGap, w, line);
            p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label);
        }
        return;
    }
    if (chart_.axisLabels.empty()) return;
    const double rowWidth = chart_.columnsWidth().value_or(width());
    const QRectF row(0, top + kLabelTop, rowWidth, line);
    const auto n = chart_.axisLabels.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QString label = QString::fromStdString(chart_.axisLabels[i]);
        Qt::Alignment align = Qt::AlignHCenter;
        QRectF box = row;
        if (n == 1 || i == 0) align = Qt::AlignLeft;
        else if (i + 1 == n) align = Qt::AlignRight;
        else {
            const double slot = rowWidth / static_cast<double>(n - 1);
            box = QRectF(static_cast<double>(i) * slot - slot / 2, row.top(), slot, line);
        }
        p.drawText(box, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine, label);
    }
}

void DSBarChartView::paintMarks(QPainter& p) {
    const double h = chart_.height;
    if (chart_.showsAverageRule()) {
        const double y = h - *chart_.average * h;
        QPen pen(DSColorResolver::color(DSChart::averageRule, palette()), 1, Qt::CustomDashLine, Qt::FlatCap,
                 Qt::MiterJoin);
        pen.setDashPattern({DSChart::averageDash[0], DSChart::averageDash[1]});
        p.setPen(pen);
        p.drawLine(QPointF(0, y), QPointF(width(), y));
        if (chart_.averageValue) {
            const std::string templ = Strings::chartLegendAverage("%@");
            if (chart_.labelSitsBelowRule())
                drawPill(p, palette(), *chart_.averageValue, templ, QPointF(width(), y + 0.5 + 2),
                         Qt::AlignRight | Qt::AlignTop);
            else
                drawPill(p, palette(), *chart_.averageValue, templ, QPointF(width(), y - 0.5 - 2),
                         Qt::AlignRight | Qt::AlignBottom);
        }
    }
    if (chart_.ceilingValue)
        drawPill(p, palette(), *chart_.ceilingValue, "%@", QPointF(width(), 0), Qt::AlignRight | Qt::AlignTop);
}

} // namespace vantorel
