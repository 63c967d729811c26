/*
 * A clickable row laid out as a glyph, a one-line title that takes the spare width, a one-line
 * value and a trailing chevron. The button text and accessible name are the title and the
 * accessible description is the value, so assistive tools read the row as one control. The size
 * hints keep the layout's width but pin the height to the class constant. Painting adds only a
 * rounded highlight while hovered or pressed; the labels and glyphs paint themselves.
 */
#include "desktop/stats/battery/BatteryPageRow.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSLabel.h"

namespace vantorel {

BatteryPageRow::BatteryPageRow(const QString& symbol, const QString& title, const QString& value, QWidget* parent)
    : QAbstractButton(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(iconSpacing);
    row->addWidget(new DSGlyph(symbol, DSGlyphSize::control, DSColor::textSecondary, this));
    title_ = new DSLabel(title, DSText::windowRow, DSColor::textPrimary, this);
    title_->setMaximumLines(1);
    // Stretch 1 lets the title absorb spare width, pushing the value and chevron to the trailing
    // edge.
    row->addWidget(title_, 1);
    value_ = new DSLabel(value, DSText::windowRow, DSColor::textSecondary, this);
    value_->setMaximumLines(1);
    row->addWidget(value_);
    row->addWidget(new DSGlyph(QStringLiteral("chevron.right"), DSGlyphSize::small, DSColor::textTertiary, this));
    setCursor(Qt::PointingHandCursor);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString BatteryPageRow::value() const { return value_->text(); }

QSize BatteryPageRow::sizeHint() const { return {layout()->sizeHint().width(), height}; }

QSize BatteryPageRow::minimumSizeHint() const { return {layout()->minimumSize().width(), height}; }

void BatteryPageRow::paintEvent(QPaintEvent*) {
    // At rest the row paints no background, so the panel behind it shows through.
    if (!hovered_ && !isDown()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The pressed colour wins over the hover colour when both apply.
    p.setBrush(DSColorResolver::color(isDown() ? DSColor::fillSelected : DSColor::fillHover, palette()));
    // The highlight is inset 2 px on every side with a 6 px corner radius, so it stays clear of
    // the neighbouring hairlines.
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
}

void BatteryPageRow::enterEvent(QEnterEvent* event) {
    // The hover state is tracked here; update() schedules the repaint that shows or clears the
    // highlight.
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BatteryPageRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vantorel
