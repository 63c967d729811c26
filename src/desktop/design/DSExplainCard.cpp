#include "desktop/design/DSExplainCard.h"

#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "desktop/design/DSCard.h"
#include "desktop/design/DSLabel.h"

namespace vantorel {

DSExplainCard::DSExplainCard(const QString& text, QWidget* parent) : QWidget(parent) {
    // Not Maximum: a layout caps such a widget at its one-line size hint and
    // the wrapped lines below it would be cut off.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new DSCard(DSCard::Emphasis::quiet, 9, 12, this);
    label_ = new DSLabel(text, DSText::callout, DSColor::textSecondary, card);
    card->contentLayout()->addWidget(label_);
    layout->addWidget(card);
}

} // namespace vantorel
