#include "desktop/popover/PopoverRootView.h"

#include <QVBoxLayout>

#include "desktop/design/DSHintLayerView.h"

namespace vantorel {

PopoverRootView::PopoverRootView(ContentViewModel& model, PopoverNavigation& navigation, MainScreen::Services services,
                                 QWidget* parent)
    : QWidget(parent), main_(new MainScreen(model, navigation, std::move(services))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content keeps to the top at the popover's full width.
    layout->addWidget(main_, 0, Qt::AlignTop);
    DSHintLayerView::install(this);
}

} // namespace vantorel
