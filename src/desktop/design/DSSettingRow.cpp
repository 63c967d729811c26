/*
 * Lays out a settings row horizontally: a vertically centred text column with title and optional
 * detail that takes the spare width, then the caller's control at its natural size. setRowEnabled
 * is the one place the enabled look changes: input, title tone and an opacity effect on the
 * control, while paintEvent dims the toned background with the same disabled opacity. The
 * constructor calls it last, so a row built disabled starts dimmed.
 */
#include "desktop/design/DSSettingRow.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/design/DSLayout.h"
#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

DSSettingRow::DSSettingRow(const QString& title, std::optional<QString> detail, QWidget* control, Tone tone,
                           bool isEnabled, QWidget* parent)
    : QWidget(parent), tone_(tone), title_(new DSLabel(title, DSText::callout, DSColor::textPrimary, this)),
      control_(control) {
    auto* row = new QHBoxLayout(this);
    // Plain rows draw no background and get no side inset; raised and attention rows pad 12 inside
    // their fill.
    const int h = horizontalPadding(tone);
    row->setContentsMargins(h, verticalPadding, h, verticalPadding);
    row->setSpacing(spacing);

    auto* column = new QVBoxLayout;
    column->setSpacing(textSpacing);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title_);
    if (detail) {
        detail_ = new DSLabel(*detail, DSText::footnote, DSColor::textTertiary, this);
        column->addWidget(detail_);
    }
    // Even stretches above and below centre the text against a control
    // taller than it, as the control is centred against taller text.
    column->insertStretch(0, 1);
    column->addStretch(1);
    row->addLayout(column, 1);
    if (control) {
        // Reparenting makes the row own the control, so it is deleted with the row.
        control->setParent(this);
        row->addWidget(control, 0, Qt::AlignVCenter);
        // A control with no accessible name of its own is announced with the row's title.
        if (control->accessibleName().isEmpty()) control->setAccessibleName(title);
    }
    setRowEnabled(isEnabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DSSettingRow::setRowEnabled(bool enabled) {
    setEnabled(enabled);
    title_->setTone(enabled ? DSColor::textPrimary : DSColor::textTertiary);
    update();
    if (!control_) return;
    // The effect only while dimmed: an enabled control paints directly.
    if (enabled) {
        control_->setGraphicsEffect(nullptr);
    } else if (!control_->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(control_);
        dim->setOpacity(DSLayout::disabledOpacity);
        control_->setGraphicsEffect(dim);
    }
}

void DSSettingRow::paintEvent(QPaintEvent*) {
    // Plain rows paint nothing, so whatever is behind shows through.
    if (tone_ == Tone::plain) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : DSLayout::disabledOpacity);
    // Raised rows take the faint fill; attention rows take the attention colour faded to
    // attentionOpacity, about 8%.
    const QColor fill = tone_ == Tone::raised
                            ? DSColorResolver::color(DSColor::fillFaint, palette())
                            : DSColorResolver::faded(DSColorResolver::color(DSColor::attention, palette()),
                                                     attentionOpacity);
    painter.fillPath(DSShape::continuousRect(QRectF(rect()), radius), fill);
}

} // namespace vantorel
