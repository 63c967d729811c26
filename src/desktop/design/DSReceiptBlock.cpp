/*
 * Builds the receipt block: a seal glyph at the top of a row, beside a column holding one rich
 * sentence and up to two optional lines, all on a rounded raised fill painted behind. The
 * constructor counts each optional line it adds in lines_, which starts at 1 for the sentence, so
 * lineCount() runs from 1 to 3. sentence() is static and touches no widget, so the run split can
 * be checked on its own.
 */
#include "desktop/design/DSReceiptBlock.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

DSReceiptBlock::DSReceiptBlock(const QString& measuredLabel, const QString& message, std::optional<QString> highlight,
                               std::optional<QString> projection, std::optional<QString> promiseCheck, QWidget* parent)
    : QWidget(parent) {
    // Maximum vertical policy keeps the block from growing taller than its hint when the layout
    // has spare height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(9);
    // AlignTop keeps the seal beside the first line when the sentence wraps or more lines follow.
    row->addWidget(new DSGlyph(QStringLiteral("checkmark.seal.fill"), DSGlyph::Size::small, DSColor::gain, this), 0,
                   Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* text = new DSRichLine(this);
    text->setRuns(sentence(measuredLabel, message, highlight));
    column->addWidget(text);
    if (projection) {
        column->addWidget(new DSLabel(*projection, DSText::callout, DSColor::textTertiary, this));
        ++lines_;
    }
    if (promiseCheck) {
        column->addWidget(new DSLabel(*promiseCheck, DSText::footnote, DSColor::textTertiary, this));
        ++lines_;
    }
    // Stretch 1 gives the text column all the width the seal leaves.
    row->addLayout(column, 1);
}

std::vector<DSRichLine::Run> DSReceiptBlock::sentence(const QString& measuredLabel, const QString& message,
                                                      const std::optional<QString>& highlight) {
    constexpr auto base = DSText::callout;
    const auto bold = base.withWeight(DSFontWeight::semibold);
    std::vector<DSRichLine::Run> runs{{measuredLabel, DSColor::gain, bold}};
    // The space is added before the search, so match offsets count within rest and a match can
    // never fall in the label.
    const QString rest = QStringLiteral(" ") + message;
    // An absent, empty or unfound highlight gives -1 and the message stays one run. Example: label
    // "2h", message "saved this week", highlight "this week": rest is " saved this week", at is 7,
    // runs are bold "2h", " saved ", bold primary "this week", and no trailing run.
    const qsizetype at = highlight && !highlight->isEmpty() ? rest.indexOf(*highlight, 0, Qt::CaseSensitive) : -1;
    if (at < 0) {
        runs.push_back({rest, DSColor::textSecondary, base});
        return runs;
    }
    runs.push_back({rest.left(at), DSColor::textSecondary, base});
    runs.push_back({*highlight, DSColor::textPrimary, bold});
    const QString after = rest.mid(at + highlight->size());
    // A trailing run is added only when text remains after the match.
    if (!after.isEmpty()) runs.push_back({after, DSColor::textSecondary, base});
    return runs;
}

void DSReceiptBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the background is painted here; the child glyph and labels draw over it.
    p.fillPath(DSShape::continuousRect(QRectF(rect()), 9), DSColorResolver::color(DSColor::fillRaised, palette()));
}

} // namespace vantorel
