/*
 * Sets a box layout's margins to the page constants, truncating each to whole pixels because
 * layout margins are integers.
 */
#include "desktop/design/DSWindowPage.h"

#include <QBoxLayout>

#include "core/design/DSLayout.h"

namespace vantorel {

void DSWindowPage::apply(QBoxLayout* layout) {
    layout->setContentsMargins(static_cast<int>(DSLayout::pageLeading), static_cast<int>(DSLayout::pageTop),
                               static_cast<int>(DSLayout::pageTrailing), static_cast<int>(DSLayout::pageBottom));
}

} // namespace vantorel
