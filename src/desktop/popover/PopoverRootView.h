#pragma once

#include <QWidget>

#include "desktop/popover/MainScreen.h"

namespace vantorel {

// The popover's top-level view: the main screen over the one content view
// model, with every way out of the popover going through `navigation`, and
// the layer that draws the hover hints of the info dots inside it.
class PopoverRootView final : public QWidget {
    Q_OBJECT
public:
    PopoverRootView(ContentViewModel& model, PopoverNavigation& navigation, MainScreen::Services services,
                    QWidget* parent = nullptr);

    MainScreen& mainScreen() const { return *main_; }

private:
    MainScreen* main_;
};

} // namespace vantorel
