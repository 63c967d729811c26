/*
 * Draws plain text in one style and colour role, breaking it into lines at the widget's width and
 * keeping the breaks for reuse. Setters that change what the text measures drop the kept breaks
 * and ask for a new layout; tone and opacity only repaint. Both heightForWidth and paintEvent get
 * their lines through lines(), so the height the layout reserves is the height that is painted. A
 * probe shared by all labels, when set, is told the size each paint drew.
 */
#include "desktop/design/DSLabel.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

DSLabel::DSLabel(const QString& text, const DSTextStyle& style, DSColor tone, QWidget* parent)
    : QWidget(parent), text_(text), style_(style), tone_(tone) {
    setAccessibleName(text);
    updatePolicy();
}

void DSLabel::updatePolicy() {
    // A wrapping label's height comes from its width; a layout caps a Fixed
    // item at its one-line size hint, so only a single line is Fixed.
    QSizePolicy policy(QSizePolicy::Preferred, maxLines_ == 1 ? QSizePolicy::Fixed : QSizePolicy::Minimum);
    // Height-for-width is on whenever more than one line may appear: with no limit (0) or with a
    // limit above 1, the height follows the width.
    policy.setHeightForWidth(maxLines_ != 1);
    setSizePolicy(policy);
}

void DSLabel::setText(const QString& text) {
    if (text == text_) return;
    // The kept breaks belong to the old text and would be returned again for any width already
    // seen; they are rebuilt lazily, so clearing them before the assignment is enough.
    relayout();
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void DSLabel::setStyle(const DSTextStyle& style) {
    if (style == style_) return;
    relayout();
    style_ = style;
    updateGeometry();
    update();
}

void DSLabel::setTone(DSColor tone) {
    if (tone == tone_) return;
    tone_ = tone;
    update();
}

void DSLabel::setUpperCase(bool upper) {
    if (upper == upper_) return;
    relayout();
    upper_ = upper;
    updateGeometry();
    update();
}

void DSLabel::setMaximumLines(int lines) {
    // There is no early return here, so even an unchanged limit drops the kept breaks and reruns
    // the policy; a negative count clamps to 0, meaning no limit.
    relayout();
    maxLines_ = std::max(lines, 0);
    updatePolicy();
    updateGeometry();
    update();
}

void DSLabel::setTextOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

QString DSLabel::shown() const { return upper_ ? text_.toUpper() : text_; }

void DSLabel::relayout() { laid_.fill({}); }

// Looks the width up in all four slots; a miss overwrites slots in turn. Example: widths 100, 120,
// 140 and 160 fill slots 0 to 3, and a request for 180 then replaces 100.
QStringList DSLabel::lines(double width) const {
    for (const Laid& l : laid_)
        if (l.width == width) return l.lines;
    Laid& slot = laid_[nextLaid_];
    nextLaid_ = (nextLaid_ + 1) % laid_.size();
    slot = {width, layoutLines(width)};
    return slot.lines;
}

QStringList DSLabel::layoutLines(double width) const {
    const QFont font = DSTypography::font(style_);
    const QString text = shown();
    // Before a width is given the text stands whole.
    if (width <= 0) return {text};
    // A one-line label elides instead of wrapping, so it never grows taller.
    if (maxLines_ == 1) return {DSTypography::elided(font, text, style_.isTabular, width)};
    return DSTypography::wrapped(font, text, style_.isTabular, width, maxLines_);
}

// The width is the widest newline-separated paragraph, unwrapped; the height is always one line
// box, and heightForWidth supplies any extra lines.
QSize DSLabel::sizeHint() const {
    const QFont font = DSTypography::font(style_);
    double width = 0;
    for (const QString& paragraph : shown().split(QChar('\n')))
        width = std::max(width, DSTypography::advance(font, paragraph, style_.isTabular));
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(DSTypography::lineBox(style_))));
}

QSize DSLabel::minimumSizeHint() const {
    const int line = static_cast<int>(std::ceil(DSTypography::lineBox(style_)));
    // A single line may shrink to nothing because it elides; a wrapping label asks for at most 40
    // points, or less when its text is narrower.
    if (maxLines_ == 1) return QSize(0, line);
    return QSize(std::min(sizeHint().width(), 40), line);
}

// Example: three lines with a 17.5-point line box give ceil(52.5) = 53.
int DSLabel::heightForWidth(int width) const {
    const auto n = static_cast<double>(lines(width).size());
    return static_cast<int>(std::ceil(n * DSTypography::lineBox(style_)));
}

void DSLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(opacity_);
    painter.setPen(DSColorResolver::color(tone_, palette()));
    const QFont font = DSTypography::font(style_);
    const double box = DSTypography::lineBox(style_);
    const double baseline = DSTypography::baselineOffset(style_);
    double top = 0;
    double widest = 0;
    // Lines come from the same cache the height came from; each one is drawn one line box below
    // the last, at the style's baseline offset.
    for (const QString& line : lines(width())) {
        widest = std::max(widest, DSTypography::drawLine(painter, QPointF(0, top + baseline), font, line,
                                                         style_.isTabular));
        top += box;
    }
    // The probe gets the widest drawn line and the total height of the line boxes.
    if (drawProbe()) drawProbe()(*this, QSizeF(widest, top));
}

DSLabel::DrawProbe& DSLabel::drawProbe() {
    // A single probe for every label, held in a function-local static.
    static DrawProbe probe;
    return probe;
}

void DSLabel::setDrawProbe(DrawProbe probe) { drawProbe() = std::move(probe); }

void DSLabel::changeEvent(QEvent* event) {
    // A font change alters the measurements, so the kept breaks and the size hint are out of date.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        relayout();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace vantorel
