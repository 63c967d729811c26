/*
 * Stacks a statistics section top to bottom: caption, optional headline, optional denominator
 * line, then the content. Optional rows are simply left out when absent, and a final stretch keeps
 * all rows at the top.
 */
#include "desktop/design/DSFindingSection.h"

#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSSectionCaps.h"

namespace vantorel {

DSFindingSection::DSFindingSection(const QString& caps, std::optional<QString> headline,
                                   std::optional<QString> denominator, QWidget* content, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // rowSpacing separates every row; after the denominator belowDenominator is added, giving 7 +
    // 4 = 11 points above the content.
    column->setSpacing(rowSpacing);
    column->addWidget(new DSSectionCaps(caps, this));
    if (headline) column->addWidget(new DSLabel(*headline, DSText::title3, DSColor::textPrimary, this));
    if (denominator) {
        column->addWidget(new DSLabel(*denominator, DSText::footnote, DSColor::textTertiary, this));
        column->addSpacing(belowDenominator);
    }
    if (content) column->addWidget(content);
    // The stretch takes any extra height so rows stay packed at the top when sections in a row
    // differ in height.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace vantorel
