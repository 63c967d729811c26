/*
 * Builds a metric tile: a raised card holding a column of caption, tinted value and an optional
 * two-line detail. contentHeight adds the line boxes of the three text styles and the two gaps,
 * and the constructor fixes the column to that height whether or not a detail is given. The
 * stretch at the end of the column takes up the room a missing detail leaves, so tiles in a row
 * come out equally tall.
 */
#include "desktop/design/DSTile.h"

#include <QVBoxLayout>

#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSCard.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"

namespace vantorel {

namespace {
// Maps the tile's tone to the value's tint; neutral falls through to the primary text colour.
DSColor toneColour(DSTile::ValueTone tone) {
    switch (tone) {
    case DSTile::ValueTone::gain: return DSColor::gain;
    case DSTile::ValueTone::attention: return DSColor::attention;
    case DSTile::ValueTone::neutral: break;
    }
    return DSColor::textPrimary;
}
} // namespace

int DSTile::contentHeight() {
    const double lines = DSTypography::lineBox(DSText::sectionCaps) + DSTypography::lineBox(DSText::tileValue) +
                         2 * DSTypography::lineBox(DSText::footnote);
    // Rounded up so the fixed column never clips a fractional line box: boxes summing to 60.2 plus
    // 2 × 4 for the gaps give 68.2, stored as 69.
    return static_cast<int>(std::ceil(lines + 2 * gap));
}

DSTile::DSTile(Config config, QWidget* parent)
    : QWidget(parent), card_(new DSCard(DSCard::Emphasis::raised, radius, padding, this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);

    auto* stack = new QWidget(card_);
    // The height is fixed before any label is added and does not depend on whether a detail
    // follows.
    stack->setFixedHeight(contentHeight());
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);

    auto* caption = new DSLabel(config.caption, DSText::sectionCaps, DSColor::textTertiary, stack);
    caption->setUpperCase(true);
    caption->setMaximumLines(1);
    column->addWidget(caption);

    value_ = new DSValue({.number = config.value,
                          .unit = config.unit,
                          .style = DSText::tileValue,
                          .role = DSValueRole::answer,
                          .countsDown = false,
                          .tint = toneColour(config.tone)},
                         stack);
    // Left-aligned so the value keeps its fixed size hint instead of being stretched across the
    // card.
    column->addWidget(value_, 0, Qt::AlignLeft);

    if (config.detail) {
        detail_ = new DSLabel(*config.detail, DSText::footnote, DSColor::textTertiary, stack);
        detail_->setMaximumLines(2);
        // Room for both lines always, so a wrapped detail is never cut.
        detail_->setFixedHeight(static_cast<int>(std::ceil(2 * DSTypography::lineBox(DSText::footnote))));
        column->addWidget(detail_);
    }
    column->addStretch(1);
    card_->contentLayout()->addWidget(stack);

    // The caption also serves as the tile's accessible name.
    setAccessibleName(config.caption);
    // Tiles share a row evenly; a long caption is cut, not widened for.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

} // namespace vantorel
