/*
 * Builds one rich line of four runs: the lead, the current time, an arrow, and the stretched time.
 * It sits beside an info dot on a row that keeps both at the left.
 */
#include "desktop/design/DSPromiseLineView.h"

#include <QHBoxLayout>

#include "core/design/ClockFormatter.h"
#include "core/design/DSText.h"
#include "desktop/design/DSInfoDot.h"

namespace vantorel {

DSPromiseLineView::DSPromiseLineView(const QString& lead, double currentMinutes, double stretch, const QString& info,
                                     std::function<void()> onInfo, QWidget* parent)
    : QWidget(parent), line_(new DSRichLine(this)), dot_(new DSInfoDot(info, std::move(onInfo), false, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    line_->setRuns(runs(lead, currentMinutes, stretch));
    // The trailing stretch keeps the line and the dot together at the left instead of spreading
    // them over the width.
    line_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(line_, 0, Qt::AlignVCenter);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

namespace {
// A figure never breaks across lines: a narrow card wraps between the lead,
// the figures and the arrow, never inside "4 hr, 7 min".
QString unbroken(const std::string& text) {
    QString q = QString::fromStdString(text);
    // Swaps each space for a no-break space, so the figure stays on one line.
    q.replace(QLatin1Char(' '), QChar(0x00A0));
    return q;
}
} // namespace

// The longer time is the current time times (stretch + 1): 120 minutes with a stretch of 0.2 gives
// 144. It is shown in the gain colour at semibold.
std::vector<DSRichLine::Run> DSPromiseLineView::runs(const QString& lead, double currentMinutes, double stretch) {
    constexpr auto style = DSText::subheadline;
    const QString gap = QStringLiteral(" ");
    return {
        {lead + gap, DSColor::textSecondary, style},
        {unbroken(ClockFormatter::duration(currentMinutes)) + gap, DSColor::textSecondary, style},
        {QString::fromUtf8("\u2192") + QChar(0x00A0), DSColor::textTertiary, style},
        {unbroken(ClockFormatter::duration(currentMinutes * (stretch + 1))), DSColor::gain,
         style.withWeight(DSFontWeight::semibold)},
    };
}

} // namespace vantorel
