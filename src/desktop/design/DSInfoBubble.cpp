/*
 * Draws a hint as a label inside a padded, rounded, opaque bubble and tells the hint layer how
 * tall it must be at a given width.
 */
#include "desktop/design/DSInfoBubble.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

namespace {
constexpr int kBubblePadX = 12;
constexpr int kBubblePadY = 8;
constexpr double kBubbleRadius = 9;
} // namespace

DSInfoBubble::DSInfoBubble(const QString& text, QWidget* parent)
    : QWidget(parent), label_(new DSLabel(text, DSText::subheadline, DSColor::textSecondary, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBubblePadX, kBubblePadY, kBubblePadX, kBubblePadY);
    layout->addWidget(label_);
}

void DSInfoBubble::setText(const QString& text) { label_->setText(text); }

QString DSInfoBubble::text() const { return label_->text(); }

// Uses the label's height for the width minus both side paddings, plus both vertical paddings;
// e.g. width 200 asks the label at 176, and any width of 24 or less asks at 1.
int DSInfoBubble::heightAt(int width) const { return label_->heightForWidth(std::max(width - 2 * kBubblePadX, 1)) + 2 * kBubblePadY; }

void DSInfoBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by a quarter pixel so the half-pixel separator stroke stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const QPainterPath shape = DSShape::continuousRect(box, kBubbleRadius);
    // The opaque surface goes down first and the subtle fill over it, so the bubble hides whatever
    // lies beneath.
    p.fillPath(shape, DSColorResolver::color(DSColor::surfaceOpaque, palette()));
    p.fillPath(shape, DSColorResolver::color(DSColor::fillSubtle, palette()));
    p.setPen(QPen(DSColorResolver::color(DSColor::separator, palette()), 0.5));
    p.drawPath(shape);
}

} // namespace vantorel
