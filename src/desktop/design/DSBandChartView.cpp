/*
 * Draws equal-width columns whose heights are fractions of the chart height, with a one-point axis
 * under them, each column's share below it, and a lower and an upper caption at the two ends.
 * columns() supplies the geometry for painting, and summary() supplies the text that the
 * accessibility factory hands to assistive tools.
 */
#include "desktop/design/DSBandChartView.h"

#include <QAccessible>
#include <QPainter>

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
// The gap between columns, the gaps above the share row and the caption row, and the columns' top
// corner radius.
constexpr double kSpacing = 8;
constexpr double kShareTop = 5;
constexpr double kCaptionTop = 3;
constexpr double kRadius = 4;

// Draws single-line footnote text centred vertically in the box, with the horizontal alignment
// chosen by the caller.
void drawText(QPainter& p, const QRectF& box, Qt::Alignment align, const QString& text, DSColor tone,
              const QPalette& palette) {
    p.setPen(DSColorResolver::color(tone, palette));
    p.setFont(DSTypography::font(DSText::footnote));
    p.drawText(box, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

// The isWidgetType check comes before the static_cast. The summary is read through a lambda, so it
// follows later setChart calls.
QAccessibleInterface* bandFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("vantorel::DSBandChartView") || !object || !object->isWidgetType()) return nullptr;
    auto* chart = static_cast<DSBandChartView*>(object);
    return new DSAccessibleChart(chart, [chart] { return chart->summary(); });
}

} // namespace

DSBandChartView::DSBandChartView(DSBandChart chart, QWidget* parent) : QWidget(parent), chart_(std::move(chart)) {
    // Before anything could ask for the chart's interface and have it cached.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(bandFactory); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The span sentence built from both captions, then every non-empty share: shares "20%", "" and
// "80%" add ": 20%, 80%".
QString DSBandChartView::summary() const {
    QStringList shares;
    for (const auto& share : chart_.shares())
        if (!share.empty()) shares << QString::fromStdString(share);
    QString text = QString::fromStdString(Strings::chartSummarySpan(chart_.lowerLabel, chart_.upperLabel));
    if (!shares.isEmpty()) text += QStringLiteral(": ") + shares.join(QStringLiteral(", "));
    return text;
}

void DSBandChartView::setChart(const DSBandChart& chart) {
    // An equal chart causes neither a relayout nor a repaint.
    if (chart == chart_) return;
    chart_ = chart;
    updateGeometry();
    update();
}

QSize DSBandChartView::sizeHint() const {
    const double line = DSTypography::lineBox(DSText::footnote);
    // The plot's height, the axis line, the share gap and its line, then the caption gap and its
    // line; the width of 240 is only a starting hint.
    return {240, static_cast<int>(std::ceil(chart_.height + 1 + kShareTop + line + kCaptionTop + line))};
}

// The width may shrink to nothing, but the height is fixed at the hint.
QSize DSBandChartView::minimumSizeHint() const { return {0, sizeHint().height()}; }

std::vector<QRectF> DSBandChartView::columns() const {
    const auto fractions = chart_.fractions();
    std::vector<QRectF> out;
    if (fractions.empty()) return out;
    const double n = static_cast<double>(fractions.size());
    // Splits the width left after the gaps: 248 points for three columns gives (248 − 16)/3 ≈ 77.3
    // each, placed at x 0, 85.3 and 170.7. The width is held at 0 when the gaps alone fill the
    // space.
    const double w = std::max((width() - (n - 1) * kSpacing) / n, 0.0);
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        // Columns stand on the chart's bottom: a fraction of 0.25 at a height of 80 gives a column
        // 20 tall, with its top at 60.
        const double h = fractions[i] * chart_.height;
        out.emplace_back(static_cast<double>(i) * (w + kSpacing), chart_.height - h, w, h);
    }
    return out;
}

void DSBandChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto rects = columns();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Skips empty or squeezed columns, which would have no shape to fill.
        if (rects[i].height() <= 0 || rects[i].width() <= 0) continue;
        const QColor tone = DSColorResolver::color(chart_.tone(i), palette());
        p.fillPath(DSShape::topRounded(rects[i], kRadius), DSColorResolver::columnFill(tone, rects[i]));
    }
    p.fillRect(QRectF(0, chart_.height, width(), 1), DSColorResolver::color(DSChart::axis, palette()));

    const double line = DSTypography::lineBox(DSText::footnote);
    const double sharesY = chart_.height + 1 + kShareTop;
    const auto shares = chart_.shares();
    // Shares beyond the number of columns are not drawn.
    for (std::size_t i = 0; i < shares.size() && i < rects.size(); ++i)
        drawText(p, QRectF(rects[i].x(), sharesY, rects[i].width(), line), Qt::AlignHCenter,
                 QString::fromStdString(shares[i]), DSColor::textSecondary, palette());

    // Both captions share one row box, one aligned left and one right.
    const QRectF captions(0, sharesY + line + kCaptionTop, width(), line);
    drawText(p, captions, Qt::AlignLeft, QString::fromStdString(chart_.lowerLabel), DSColor::textTertiary, palette());
    drawText(p, captions, Qt::AlignRight, QString::fromStdString(chart_.upperLabel), DSColor::textTertiary, palette());
}

} // namespace vantorel
