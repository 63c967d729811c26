/*
 * Builds a centred placeholder column: a muted symbol, a title, an optional detail line and an
 * optional action widget. The text lines are single-run rich lines in fixed styles and tones; the
 * symbol paints itself from the palette at a fixed hero size.
 */
#include "desktop/design/DSEmptyState.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSAccessible.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSRichLine.h"

namespace vantorel {

namespace {
constexpr int kSymbol = 26;

// The symbol at 26 points, hidden from assistive tools.
class Symbol final : public QWidget {
public:
    Symbol(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
        // Six points beyond the 26-point symbol, so the box is 32 by 32.
        setFixedSize(kSymbol + 6, kSymbol + 6);
        DSAccessible::setHidden(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Painted into the whole widget rectangle, taking its tone from the current palette on
        // each paint.
        DSGlyph::paint(p, QRectF(rect()), name_, DSGlyph::Size::hero,
                       DSColorResolver::color(DSColor::textQuaternary, palette()));
    }

private:
    QString name_;
};

// One run of text in one tone and style, centred horizontally.
DSRichLine* centred(const QString& text, const DSTextStyle& style, DSColor tone, QWidget* parent) {
    auto* line = new DSRichLine(parent);
    line->setAlignment(Qt::AlignHCenter);
    line->setRuns({{text, tone, style}});
    return line;
}
} // namespace

DSEmptyState::DSEmptyState(const QString& symbol, const QString& title, std::optional<QString> detail, QWidget* action,
                           QWidget* parent)
    : QWidget(parent), title_(centred(title, DSText::body, DSColor::textPrimary, this)) {
    // Vertically Maximum: the layout may shrink the state but never stretch it past its hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    // Generous top and bottom margins keep the state off the edges of the page it fills.
    column->setContentsMargins(16, 32, 16, 32);
    column->setSpacing(8);
    column->addWidget(new Symbol(symbol, this), 0, Qt::AlignHCenter);
    column->addWidget(title_);
    // Without a detail no line is created and detail() stays null.
    if (detail) {
        detail_ = centred(*detail, DSText::callout, DSColor::textSecondary, this);
        column->addWidget(detail_);
    }
    // The action keeps its own size and is centred; the layout reparents it into this widget.
    if (action) column->addWidget(action, 0, Qt::AlignHCenter);
}

} // namespace vantorel
