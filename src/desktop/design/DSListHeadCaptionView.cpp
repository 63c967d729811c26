/*
 * Shows the caption's text on one line as a regular-weight section-caps label in the tertiary
 * colour, elided when space runs short, with a trailing margin equal to the caption's gutter.
 */
#include "desktop/design/DSListHeadCaptionView.h"

#include <QHBoxLayout>

#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSLabel.h"

namespace vantorel {

DSListHeadCaptionView::DSListHeadCaptionView(DSListHeadCaption caption, QWidget* parent)
    : QWidget(parent),
      caption_(std::move(caption)),
      label_(new DSLabel(QString::fromStdString(caption_.text), DSText::sectionCaps.withWeight(DSFontWeight::regular),
                         DSColor::textTertiary, this)) {
    label_->setMaximumLines(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The gutter is rounded to whole pixels because layout margins are integers.
    row->setContentsMargins(0, 0, static_cast<int>(std::lround(caption_.gutter())), 0);
    row->setSpacing(0);
    row->addWidget(label_);
}

} // namespace vantorel
