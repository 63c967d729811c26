#include "desktop/design/DSLabel.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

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
    policy.setHeightForWidth(maxLines_ != 1);
    setSizePolicy(policy);
}

void DSLabel::setText(const QString& text) {
    if (text == text_) return;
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

void DSLabel::relayout() { linesWidth_ = -1; }

QStringList DSLabel::lines(double width) const {
    if (width == linesWidth_) return lines_;
    lines_ = layoutLines(width);
    linesWidth_ = width;
    return lines_;
}

QStringList DSLabel::layoutLines(double width) const {
    const QFont font = DSTypography::font(style_);
    const QFontMetricsF metrics(font);
    const QString text = shown();
    QStringList out;
    if (maxLines_ == 1 || width <= 0) {
        out << metrics.elidedText(text, Qt::ElideRight, std::max(width, 0.0));
        if (width <= 0) out.back() = text;
        return out;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (maxLines_ > 0 && out.size() == maxLines_ - 1) {
            // The last allowed line takes the rest, cut short.
            out << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (out.isEmpty()) out << QString();
    return out;
}

QSize DSLabel::sizeHint() const {
    const QFont font = DSTypography::font(style_);
    const double width = QFontMetricsF(font).horizontalAdvance(shown());
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(DSTypography::lineBox(style_))));
}

QSize DSLabel::minimumSizeHint() const {
    const int line = static_cast<int>(std::ceil(DSTypography::lineBox(style_)));
    if (maxLines_ == 1) return QSize(0, line);
    return QSize(std::min(sizeHint().width(), 40), line);
}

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
    for (const QString& line : lines(width())) {
        DSTypography::drawLine(painter, QPointF(0, top + baseline), font, line, style_.isTabular);
        top += box;
    }
}

void DSLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        relayout();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace vantorel
