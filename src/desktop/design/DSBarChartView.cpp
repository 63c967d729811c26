#include "desktop/design/DSBarChartView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/design/DSChart.h"
#include "core/design/DSTemplateParts.h"
#include "core/design/DSText.h"
#include "core/text/Strings.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSAccessibleItems.h"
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
    // The figure stands out from its words by weight as well.
    pieces.push_back({QString::fromStdString(value.number), DSColor::textSecondary,
                      DSTypography::font(DSText::footnote.withWeight(DSFontWeight::medium))});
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
// One column to assistive tools: its label and parts as name, pressable
// when the chart selects.
class ColumnAccessible final : public QAccessibleInterface {
public:
    ColumnAccessible(DSBarChartView* chart, int index) : chart_(chart), index_(index) {}
    bool isValid() const override { return chart_ && index_ < chart_->columnCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return chart_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(chart_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return chart_->columnText(index_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QRect r = chart_->columnRect(index_);
        return QRect(chart_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.focused = chart_->hasFocus() && chart_->focusedColumn() == index_;
        s.selectable = chart_->selectsColumns();
        s.selected = isValid() && chart_->chart().isSelected(chart_->chart().bars[static_cast<std::size_t>(index_)]);
        return s;
    }

private:
    DSBarChartView* chart_;
    int index_;
};

// The chart: its columns as items, its summary as description.
class ChartAccessible final : public DSAccessibleItems {
public:
    explicit ChartAccessible(DSBarChartView* chart)
        : DSAccessibleItems(
              chart, QAccessible::Chart, [chart] { return chart->columnCount(); },
              [chart](int index) -> QAccessibleInterface* { return new ColumnAccessible(chart, index); }) {}
    QString text(QAccessible::Text t) const override {
        const auto* chart = static_cast<DSBarChartView*>(widget());
        if (t == QAccessible::Description) return chart->summary();
        if (t == QAccessible::Name && chart->accessibleName().isEmpty()) return chart->summary();
        return DSAccessibleItems::text(t);
    }
};

QAccessibleInterface* chartFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vantorel::DSBarChartView") && object && object->isWidgetType())
        return new ChartAccessible(static_cast<DSBarChartView*>(object));
    return nullptr;
}

QString valueText(const DSChartValue& value) {
    QString text = QString::fromStdString(value.number);
    if (value.unit) text += QChar(0x2009) + QString::fromStdString(*value.unit);
    return text;
}

QString percent(double fraction) { return QString::number(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)) + u'%'; }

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
    static const bool installed = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    (void)installed;
    chart_.hasAxisFormatter = static_cast<bool>(axisFormatter_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    legend_->setVisible(chart_.showsLegend);
    if (onSelect_) setCursor(Qt::PointingHandCursor);
}

QRect DSBarChartView::columnRect(int index) const {
    const auto spans = chart_.columnSpans(width());
    if (index < 0 || index >= static_cast<int>(spans.size())) return {};
    const auto& span = spans[static_cast<std::size_t>(index)];
    return QRectF(span.x, 0, span.width, chart_.height).toAlignedRect();
}

QString DSBarChartView::columnLabel(int index) const {
    if (index < 0 || index >= columnCount()) return {};
    if (axisFormatter_) return axisFormatter_(chart_.bars[static_cast<std::size_t>(index)].id);
    // Free labels spread under the columns: they name the columns only when
    // there is one for each.
    if (chart_.axisLabels.size() == chart_.bars.size())
        return QString::fromStdString(chart_.axisLabels[static_cast<std::size_t>(index)]);
    return {};
}

QString DSBarChartView::summary() const {
    QStringList parts;
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    if (!chart_.bars.empty()) {
        QString first = columnLabel(0), last = columnLabel(columnCount() - 1);
        if (first.isEmpty() && !chart_.axisLabels.empty()) {
            first = q(chart_.axisLabels.front());
            last = q(chart_.axisLabels.back());
        }
        if (!first.isEmpty() && !last.isEmpty() && first != last)
            parts << q(Strings::chartSummarySpan(first.toStdString(), last.toStdString()));
        int highest = 0;
        for (int i = 1; i < columnCount(); ++i) {
            const auto& bar = chart_.bars[static_cast<std::size_t>(i)];
            const auto& top = chart_.bars[static_cast<std::size_t>(highest)];
            if (bar.apps + bar.baseline > top.apps + top.baseline) highest = i;
        }
        if (const QString label = columnLabel(highest); !label.isEmpty())
            parts << q(Strings::chartSummaryHighest(label.toStdString()));
    }
    if (chart_.showsAverageRule() && chart_.averageValue)
        parts << q(Strings::chartLegendAverage(valueText(*chart_.averageValue).toStdString()));
    if (chart_.ceilingValue) parts << q(Strings::chartSummaryTop(valueText(*chart_.ceilingValue).toStdString()));
    return parts.join(QStringLiteral("; "));
}

QString DSBarChartView::columnText(int index) const {
    if (index < 0 || index >= columnCount()) return {};
    const auto& bar = chart_.bars[static_cast<std::size_t>(index)];
    const QString label = columnLabel(index);
    QStringList parts;
    if (!label.isEmpty()) parts << label;
    // Heights are fractions of the plot's top, which the ceiling value names.
    parts << QString::fromStdString(Strings::chartLegendApps()) + u' ' + percent(bar.apps);
    if (bar.baseline > 0) parts << QString::fromStdString(Strings::chartLegendBaseline()) + u' ' + percent(bar.baseline);
    return parts.join(QStringLiteral(", "));
}

void DSBarChartView::activateColumn(int index) {
    if (!onSelect_ || index < 0 || index >= columnCount()) return;
    focused_ = index;
    onSelect_(chart_.tapResult(chart_.bars[static_cast<std::size_t>(index)]));
}

void DSBarChartView::keyPressEvent(QKeyEvent* event) {
    if (chart_.bars.empty()) return QWidget::keyPressEvent(event);
    const int before = focused_;
    switch (event->key()) {
    case Qt::Key_Right: focused_ = std::min(focused_ + 1, columnCount() - 1); break;
    case Qt::Key_Left: focused_ = std::max(focused_ - 1, 0); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!onSelect_) return QWidget::keyPressEvent(event);
        activateColumn(focused_);
        return;
    default: return QWidget::keyPressEvent(event);
    }
    if (before != focused_) {
        update();
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(focused_);
        QAccessible::updateAccessibility(&focus);
    }
}

void DSBarChartView::setChart(const DSBarChart& chart) {
    chart_ = chart;
    focused_ = std::clamp(focused_, 0, std::max(columnCount() - 1, 0));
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
    if (const auto index = columnAt(event->position())) activateColumn(static_cast<int>(*index));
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
    if (hasFocus() && focused_ < columnCount()) {
        // The keyboard's column: a thin accent rim around its whole slot.
        QPen pen(DSColorResolver::color(DSColor::accent, palette()), 1.5);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(DSShape::continuousRect(QRectF(columnRect(focused_)).adjusted(0.75, 0.75, -0.75, -0.75), kRadius));
    }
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
