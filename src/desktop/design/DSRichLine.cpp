/*
 * Renders a list of styled runs by building a fresh QTextDocument on each request: sizeHint,
 * heightForWidth and paintEvent each call document() with the width they need, so measuring and
 * painting wrap alike and no document is kept between calls. setRuns stores the runs, refreshes
 * the accessible name from the joined text and asks for new geometry. Colours are resolved from
 * the palette while the document is built, so a palette change only needs a repaint.
 */
#include "desktop/design/DSRichLine.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

DSRichLine::DSRichLine(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width makes layouts ask heightForWidth, since wrapping makes height depend on
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DSRichLine::setRuns(std::vector<Run> runs) {
    runs_ = std::move(runs);
    // The accessible name is the runs' text joined without styling.
    setAccessibleName(plainText());
    updateGeometry();
    update();
}

void DSRichLine::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QString DSRichLine::plainText() const {
    QString text;
    for (const auto& run : runs_) text += run.text;
    return text;
}

std::unique_ptr<QTextDocument> DSRichLine::document(double width) const {
    auto doc = std::make_unique<QTextDocument>();
    // Zero margin makes the document's size the text's own extent, matching the widget rect it is
    // drawn into.
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    QTextOption option;
    option.setAlignment(alignment_);
    // Breaking anywhere as a last resort keeps a long unbroken word from running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    QTextCursor cursor(doc.get());
    for (const auto& run : runs_) {
        QTextCharFormat format;
        const QFont font = DSTypography::font(run.style);
        format.setFont(font);
        format.setForeground(DSColorResolver::color(run.tone, palette()));
        if (run.rise != 0) {
            // The offset is a share of the run's own line height.
            const double line = QFontMetricsF(font).height();
            // The baseline offset is a percentage of the font height, so points are converted: a
            // rise of 3 on a 15-point line gives 20. The guard avoids dividing by a zero height.
            if (line > 0) format.setBaselineOffset(100 * run.rise / line);
        }
        cursor.insertText(run.text, format);
    }
    doc->setTextWidth(width);
    return doc;
}

QSize DSRichLine::sizeHint() const {
    // Width -1 turns wrapping off, so idealWidth is the width of the whole text on one line.
    const auto doc = document(-1);
    return {static_cast<int>(std::ceil(doc->idealWidth())), static_cast<int>(std::ceil(doc->size().height()))};
}

// Zero minimum width lets the line shrink; the minimum height follows the current width, or the
// one-line width before the widget has a size.
QSize DSRichLine::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())}; }

int DSRichLine::heightForWidth(int width) const {
    // The width is kept at least 1 because a negative text width turns wrapping off; ceil rounds a
    // fractional height up so the last line is not clipped.
    return static_cast<int>(std::ceil(document(std::max(width, 1))->size().height()));
}

void DSRichLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto doc = document(width());
    doc->drawContents(&painter, QRectF(rect()));
}

void DSRichLine::changeEvent(QEvent* event) {
    // A palette change repaints so run tones are resolved again against the new palette.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace vantorel
