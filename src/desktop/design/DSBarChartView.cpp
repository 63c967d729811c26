/*
 * Draws a column chart. Each column stacks an apps bar at the bottom and a baseline bar above it,
 * behind a highlight when the column is selected or the peak. Under the plot sit an axis line and
 * labels, dated ticks when an axis formatter is given or free labels otherwise; over it go a
 * dashed average rule and value pills; a legend child sits below. chart_.columnSpans(width())
 * gives the geometry shared by painting, hit testing, the focus rim and the accessible column
 * rectangles. Arrow keys move focused_; Return, Space or a click passes the model's tap result to
 * onSelect_.
 */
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
#include "desktop/design/DSAccessibleChart.h"
#include "desktop/design/DSAccessibleItem.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

namespace {
// Bar corner radius, then the vertical gaps and tick length that axisHeight and paintAxis both
// use.
constexpr double kBarRadius = 4;
constexpr double kDateTop = 3;
constexpr double kTick = 3;
constexpr double kTickGap = 2;
constexpr double kLabelTop = 5;
constexpr double kLegendTop = 7;
// Padding inside a value pill on each side of its text.
constexpr double kPillPadding = 4;
// The least room between two axis labels, and between a mark and its rule.
constexpr double kAxisGap = 4;
constexpr double kMarkGap = 2;

// One run of a pill's text, with its own colour and font.
struct Piece {
    QString text;
    DSColor tone;
    QFont font;
};

// A value pill's runs: the template's words in the tertiary colour, the
// number in the secondary one, the unit after a thin space.
std::vector<Piece> pillPieces(const DSChartValue& value, const std::string& templ) {
    // Splits the template around its placeholder into the words before and after it.
    const auto parts = DSTemplateParts::of(templ);
    const QFont font = DSTypography::font(DSText::footnote);
    std::vector<Piece> pieces;
    if (!parts.before.empty()) pieces.push_back({QString::fromStdString(parts.before), DSColor::textTertiary, font});
    // The figure stands out from its words by weight as well.
    pieces.push_back({QString::fromStdString(value.number), DSColor::textSecondary,
                      DSTypography::font(DSText::footnote.withWeight(DSFontWeight::medium))});
    if (value.unit) {
        const QString unit = QString::fromStdString(*value.unit);
        // U+2009 is a thin space, placed between the number and its unit.
        pieces.push_back({QString(QChar(0x2009)) + unit, DSColor::textTertiary,
                          DSTypography::font(DSValue::unitStyle(DSText::footnote, unit))});
    }
    if (!parts.after.empty()) pieces.push_back({QString::fromStdString(parts.after), DSColor::textTertiary, font});
    return pieces;
}

// Measures the same runs that drawPill draws, so the pill fits its text exactly; the height is one
// footnote line.
QSizeF pillSize(const DSChartValue& value, const std::string& templ) {
    double textWidth = 0;
    for (const auto& piece : pillPieces(value, templ)) textWidth += QFontMetricsF(piece.font).horizontalAdvance(piece.text);
    return {textWidth + 2 * kPillPadding, DSTypography::lineBox(DSText::footnote)};
}

// The pill with its top-left corner at `at`.
void drawPill(QPainter& p, const QPalette& palette, const DSChartValue& value, const std::string& templ, QPointF at) {
    const QRectF box(at, pillSize(value, templ));
    // The faint fill alone lets a column under the label show through its
    // text; the opaque surface under it keeps the label readable over bars.
    const QPainterPath pill = DSShape::continuousRect(box, 3);
    p.fillPath(pill, DSColorResolver::color(DSColor::surfaceOpaque, palette));
    p.fillPath(pill, DSColorResolver::color(DSColor::fillFaint, palette));
    // Runs sit on one baseline, each advanced by the width of its own font.
    double x = box.left() + kPillPadding;
    const double baseline = box.top() + DSTypography::baselineOffset(DSText::footnote);
    for (const auto& piece : pillPieces(value, templ)) {
        p.setFont(piece.font);
        p.setPen(DSColorResolver::color(piece.tone, palette));
        p.drawText(QPointF(x, baseline), piece.text);
        x += QFontMetricsF(piece.font).horizontalAdvance(piece.text);
    }
}

// One column to assistive tools: its label and parts as name, pressable
// when the chart selects.
class ColumnAccessible final : public DSAccessibleItem {
public:
    ColumnAccessible(DSBarChartView* chart, int index) : DSAccessibleItem(chart, index) {}
    QString text(QAccessible::Text t) const override {
        // Only the Name text is answered, and only for an index still in range.
        if (t != QAccessible::Name || !isValid()) return {};
        return chart()->columnText(index());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        s.focusable = true;
        // Focused only while the chart itself has focus and this is the keyboard's column.
        s.focused = chart()->hasFocus() && chart()->focusedColumn() == index();
        s.selectable = chart()->selectsColumns();
        // Selection comes from the model's isSelected for this column's bar.
        s.selected = chart()->chart().isSelected(chart()->chart().bars[static_cast<std::size_t>(index())]);
        return s;
    }

private:
    DSBarChartView* chart() const { return owner<DSBarChartView>(); }
    int itemCount() const override { return chart()->columnCount(); }
    QRect itemRect() const override { return chart()->columnRect(index()); }
};

// Columns become list items that assistive tools can navigate, with the summary as the
// description.
QAccessibleInterface* chartFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("vantorel::DSBarChartView") || !object || !object->isWidgetType()) return nullptr;
    // Its columns as items, its summary as description.
    auto* chart = static_cast<DSBarChartView*>(object);
    return new DSAccessibleChart(
        chart, [chart] { return chart->summary(); }, [chart] { return chart->columnCount(); },
        [chart](int index) -> QAccessibleInterface* { return new ColumnAccessible(chart, index); });
}

// The number, then a thin space and the unit when there is one.
QString valueText(const DSChartValue& value) {
    QString text = QString::fromStdString(value.number);
    if (value.unit) text += QChar(0x2009) + QString::fromStdString(*value.unit);
    return text;
}

// Clamps to 0–1 before rounding: 0.456 gives "46%", 1.3 gives "100%" and −0.2 gives "0%".
QString percent(double fraction) { return QString::number(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)) + u'%'; }

} // namespace

// The legend is a child widget showing the apps and baseline series; paintEvent places it below
// the axis.
DSBarChartView::DSBarChartView(DSBarChart chart, AxisFormatter axisFormatter, OnSelect onSelect, QWidget* parent)
    : QWidget(parent),
      chart_(std::move(chart)),
      axisFormatter_(std::move(axisFormatter)),
      onSelect_(std::move(onSelect)),
      legend_(new DSBarLegendView({{DSBarLegend::Item::column(DSChart::Series::apps, Strings::chartLegendApps()),
                                    DSBarLegend::Item::column(DSChart::Series::baseline,
                                                              Strings::chartLegendBaseline())}},
                                  this)) {
    // A function-local static installs the factory once for every chart.
    static const bool installed = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    (void)installed;
    // Tells the model whether dates come from a formatter; setChart repeats this because a new
    // model replaces the flag.
    chart_.hasAxisFormatter = static_cast<bool>(axisFormatter_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    legend_->setVisible(chart_.showsLegend);
    if (onSelect_) setCursor(Qt::PointingHandCursor);
}

// Rounds the column's span outward to whole pixels over the plot's height; an index out of range
// gives an empty rectangle.
QRect DSBarChartView::columnRect(int index) const {
    const auto spans = chart_.columnSpans(width());
    if (index < 0 || index >= static_cast<int>(spans.size())) return {};
    const auto& span = spans[static_cast<std::size_t>(index)];
    return QRectF(span.x, 0, span.width, chart_.height).toAlignedRect();
}

// The formatter wins. Without one, a free label names a column only when there is one label per
// bar; otherwise the name is empty.
QString DSBarChartView::columnLabel(int index) const {
    if (index < 0 || index >= columnCount()) return {};
    if (axisFormatter_) return axisFormatter_(chart_.bars[static_cast<std::size_t>(index)].id);
    // Free labels spread under the columns: they name the columns only when
    // there is one for each.
    if (chart_.axisLabels.size() == chart_.bars.size())
        return QString::fromStdString(chart_.axisLabels[static_cast<std::size_t>(index)]);
    return {};
}

// The span from the first to the last column, the highest column, the average and the ceiling,
// joined by "; ".
QString DSBarChartView::summary() const {
    QStringList parts;
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    if (!chart_.bars.empty()) {
        QString first = columnLabel(0), last = columnLabel(columnCount() - 1);
        // Unnamed columns fall back to the ends of the free labels for the span.
        if (first.isEmpty() && !chart_.axisLabels.empty()) {
            first = q(chart_.axisLabels.front());
            last = q(chart_.axisLabels.back());
        }
        // A first label equal to the last, as in a one-column chart, gives no span.
        if (!first.isEmpty() && !last.isEmpty() && first != last)
            parts << q(Strings::chartSummarySpan(first.toStdString(), last.toStdString()));
        // Keeps the first column with the largest apps-plus-baseline total: totals of 0.3, 0.5 and
        // 0.5 pick index 1.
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
    // Ignored without a handler or for an index out of range; otherwise the keyboard column moves
    // to the one chosen.
    if (!onSelect_ || index < 0 || index >= columnCount()) return;
    focused_ = index;
    onSelect_(chart_.tapResult(chart_.bars[static_cast<std::size_t>(index)]));
}

void DSBarChartView::keyPressEvent(QKeyEvent* event) {
    // An empty chart has no columns to move between, so every key goes to the base class.
    if (chart_.bars.empty()) return QWidget::keyPressEvent(event);
    const int before = focused_;
    switch (event->key()) {
    // The arrows stop at either end: Right on the last column stays on it.
    case Qt::Key_Right: focused_ = std::min(focused_ + 1, columnCount() - 1); break;
    case Qt::Key_Left: focused_ = std::max(focused_ - 1, 0); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a handler, the activation keys go on to the base class.
        if (!onSelect_) return QWidget::keyPressEvent(event);
        activateColumn(focused_);
        return;
    default: return QWidget::keyPressEvent(event);
    }
    // Only an actual move repaints and tells assistive tools which child now has focus.
    if (before != focused_) {
        update();
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(focused_);
        QAccessible::updateAccessibility(&focus);
    }
}

void DSBarChartView::setChart(const DSBarChart& chart) {
    chart_ = chart;
    // Keeps the keyboard column inside the new chart: a focus of 9 with 5 columns becomes 4, and
    // an empty chart gives 0.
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

// The legend starts under the plot, its one-point axis line, the axis area and a 7-point gap.
double DSBarChartView::legendTop() const { return chart_.height + 1 + axisHeight() + kLegendTop; }

QSize DSBarChartView::sizeHint() const {
    // The plot, its axis line and the axis area, plus the legend when shown; the width of 280 is
    // only a starting hint.
    double h = chart_.height + 1 + axisHeight();
    if (chart_.showsLegend) h += kLegendTop + legend_->sizeHint().height();
    return {280, static_cast<int>(std::ceil(h))};
}

QSize DSBarChartView::minimumSizeHint() const { return {0, sizeHint().height()}; }

std::optional<std::size_t> DSBarChartView::columnAt(QPointF point) const {
    // Only points within the plot's height hit a column.
    if (point.y() < 0 || point.y() > chart_.height) return std::nullopt;
    const auto spans = chart_.columnSpans(width());
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (point.x() >= spans[i].x && point.x() < spans[i].x + spans[i].width) return i;
    return std::nullopt;
}

void DSBarChartView::mouseReleaseEvent(QMouseEvent* event) {
    // Selection happens on the left button's release over a column; without a handler, the event
    // goes to the base class.
    if (!onSelect_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    if (const auto index = columnAt(event->position())) activateColumn(static_cast<int>(*index));
}

void DSBarChartView::paintEvent(QPaintEvent*) {
    if (chart_.showsLegend) {
        const int top = static_cast<int>(std::round(legendTop()));
        // The legend is placed at paint time, with its height for the chart's current width.
        legend_->setGeometry(0, top, width(), legend_->heightForWidth(width()));
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintColumns(p);
    p.fillRect(QRectF(0, chart_.height, width(), 1), DSColorResolver::color(DSChart::axis, palette()));
    paintAxis(p);
    paintMarks(p);
    // The focus rim is drawn only when focused_ names an existing column.
    if (hasFocus() && focused_ < columnCount()) {
        // The keyboard's column: a thin accent rim around its whole slot.
        QPen pen(DSColorResolver::color(DSColor::accent, palette()), 1.5);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The inset of half the 1.5-point pen keeps the stroke inside the column's slot.
        p.drawPath(DSShape::continuousRect(QRectF(columnRect(focused_)).adjusted(0.75, 0.75, -0.75, -0.75), kBarRadius));
    }
}

void DSBarChartView::paintColumns(QPainter& p) {
    const auto spans = chart_.columnSpans(width());
    const double h = chart_.height;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto& bar = chart_.bars[i];
        // Heights are fractions of the plot. With a height of 100, apps 0.4 and baseline 0.2, the
        // apps bar spans 60–100, the baseline bar 39–59 after the 1-point gap, and the highlight
        // starts at 39.
        const double appsH = std::max(bar.apps * h, 0.0);
        const double baseH = std::max(bar.baseline * h, 0.0);
        const double gap = bar.baseline > 0 ? 1 : 0;
        // 1 point of padding either side, shown as the highlight's rim.
        const QRectF column(spans[i].x + 1, 0, std::max(spans[i].width - 2, 0.0), h);
        if (chart_.isSelected(bar) || chart_.isPeak(bar)) {
            const double top = h - appsH - baseH - gap;
            // The highlight covers the column's full span, while the bars are inset 1 point, so
            // the highlight shows as a rim beside them.
            p.fillPath(DSShape::continuousRect(QRectF(spans[i].x, top, spans[i].width, h - top), kBarRadius),
                       DSColorResolver::color(DSChart::columnHighlight, palette()));
        }
        const QRectF apps(column.x(), h - appsH, column.width(), appsH);
        const QRectF base(column.x(), apps.top() - gap - baseH, column.width(), baseH);
        if (appsH > 0) {
            const QColor tone = DSColorResolver::color(chart_.appsTone(bar), palette());
            QPainterPath shape;
            // The apps bar gets rounded corners only when it is the top of the stack; under a
            // baseline bar it stays square.
            if (bar.baseline <= 0) shape = DSShape::topRounded(apps, kBarRadius);
            else shape.addRect(apps);
            p.fillPath(shape, DSColorResolver::columnFill(tone, apps));
        }
        if (baseH > 0) p.fillPath(DSShape::topRounded(base, kBarRadius), DSColorResolver::color(DSChart::baselineFill, palette()));
    }
}

std::vector<DSBarChartView::AxisLabel> DSBarChartView::axisLabels() const {
    std::vector<AxisLabel> out;
    const QFont font = DSTypography::font(DSText::footnote);
    const QFontMetricsF m(font);
    const double w = width();
    if (axisFormatter_) {
        // Every stride-th column, as few strides as keep the labels apart; a
        // label never touches the next, and the scale stays even.
        const auto spans = chart_.columnSpans(w);
        const std::size_t n = spans.size();
        std::vector<QString> texts(n);
        // Tries strides from the model's starting stride upward until no two labels come closer
        // than kAxisGap. At stride n only the first label is drawn, so the loop always ends. Each
        // text is formatted once and kept in texts across strides; stride 2 over 7 columns labels
        // 0, 2, 4 and 6.
        for (std::size_t stride = DSBarChart::axisStride(n); stride <= std::max<std::size_t>(n, 1); ++stride) {
            out.clear();
            bool apart = true;
            for (std::size_t i = 0; i < n; i += stride) {
                if (texts[i].isNull()) texts[i] = axisFormatter_(chart_.bars[i].id);
                const double mid = spans[i].x + spans[i].width / 2;
                const double lw = m.horizontalAdvance(texts[i]) + 1;
                // Kept inside the chart so the first and last stay whole.
                const double x = std::clamp(mid - lw / 2, 0.0, std::max(w - lw, 0.0));
                if (!out.empty() && x < out.back().box.right() + kAxisGap) apart = false;
                out.push_back({i, texts[i], QRectF(x, 0, lw, 0), mid});
            }
            if (apart) break;
        }
        return out;
    }
    // Free labels: the first at the leading edge, the last at the trailing
    // edge of the columns, equal gaps of at least 4 points between.
    const std::size_t n = chart_.axisLabels.size();
    if (n == 0) return out;
    // Free labels spread over the columns' own width when the model gives one, otherwise over the
    // whole widget.
    const double rowWidth = chart_.columnsWidth().value_or(w);
    double total = 0;
    std::vector<double> widths;
    for (const auto& label : chart_.axisLabels) {
        widths.push_back(m.horizontalAdvance(QString::fromStdString(label)) + 1);
        total += widths.back();
    }
    // Shares the leftover space evenly: a row of 300 with labels totalling 120 gives gaps of 90
    // between three labels. The gap never drops below 4, however narrow the row.
    const double gap = n > 1 ? std::max(kAxisGap, (rowWidth - total) / static_cast<double>(n - 1)) : 0;
    double x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back({i, QString::fromStdString(chart_.axisLabels[i]), QRectF(x, 0, widths[i], 0), std::nullopt});
        x += widths[i] + gap;
    }
    return out;
}

void DSBarChartView::paintAxis(QPainter& p) {
    const QFont font = DSTypography::font(DSText::footnote);
    const double line = DSTypography::lineBox(DSText::footnote);
    p.setFont(font);
    p.setPen(DSColorResolver::color(DSColor::textTertiary, palette()));
    const double top = chart_.height + 1;
    const QColor axis = DSColorResolver::color(DSChart::axis, palette());
    // With a formatter, the labels sit below the tick area; free labels sit closer under the axis.
    const double labelTop = axisFormatter_ ? top + kDateTop + kTick + kTickGap : top + kLabelTop;
    for (const auto& label : axisLabels()) {
        // A one-point tick centred on its column's middle.
        if (label.tick) p.fillRect(QRectF(*label.tick - 0.5, top + kDateTop, 1, kTick), axis);
        p.drawText(QRectF(label.box.x(), labelTop, label.box.width(), line), Qt::AlignCenter | Qt::TextSingleLine,
                   label.text);
    }
}

std::optional<QRectF> DSBarChartView::ceilingLabelRect() const {
    if (!chart_.ceilingValue) return std::nullopt;
    // "%@" as the template leaves the value alone, without words; the pill sits at the top-right
    // corner.
    const QSizeF size = pillSize(*chart_.ceilingValue, "%@");
    return QRectF(width() - size.width(), 0, size.width(), size.height());
}

std::optional<QRectF> DSBarChartView::averageLabelRect() const {
    if (!chart_.showsAverageRule() || !chart_.averageValue) return std::nullopt;
    const double h = chart_.height;
    // With a height of 100 and an average of 0.3, the rule is at y 70; the pill above it ends at
    // 67.5 (70 − 0.5 − 2), and the pill below it starts at 72.5.
    const double y = h - *chart_.average * h;
    const QSizeF size = pillSize(*chart_.averageValue, Strings::chartLegendAverage("%@"));
    QRectF above(width() - size.width(), y - 0.5 - kMarkGap - size.height(), size.width(), size.height());
    QRectF below(width() - size.width(), y + 0.5 + kMarkGap, size.width(), size.height());
    const auto ceiling = ceilingLabelRect();
    // Above the rule unless the ceiling's label or the plot's top is in the
    // way; below it, clear of the ceiling's label whatever the fonts.
    const bool sitsBelow = chart_.labelSitsBelowRule() || above.top() < 0 || (ceiling && above.intersects(*ceiling));
    QRectF box = sitsBelow ? below : above;
    // A pill that still meets the ceiling's label is pushed down to start just under it.
    if (ceiling && box.intersects(*ceiling)) box.moveTop(ceiling->bottom() + kMarkGap);
    return box;
}

// The dashed rule goes under its pill; the ceiling pill is drawn last, over everything else.
void DSBarChartView::paintMarks(QPainter& p) {
    const double h = chart_.height;
    if (chart_.showsAverageRule()) {
        const double y = h - *chart_.average * h;
        QPen pen(DSColorResolver::color(DSChart::averageRule, palette()), 1, Qt::CustomDashLine, Qt::FlatCap,
                 Qt::MiterJoin);
        pen.setDashPattern({DSChart::averageDash[0], DSChart::averageDash[1]});
        p.setPen(pen);
        p.drawLine(QPointF(0, y), QPointF(width(), y));
        if (const auto box = averageLabelRect())
            drawPill(p, palette(), *chart_.averageValue, Strings::chartLegendAverage("%@"), box->topLeft());
    }
    if (const auto box = ceilingLabelRect())
        drawPill(p, palette(), *chart_.ceilingValue, "%@", box->topLeft());
}

} // namespace vantorel
