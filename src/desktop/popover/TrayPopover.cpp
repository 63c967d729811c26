#include "desktop/popover/TrayPopover.h"

#include <QRect>

#include "core/support/Clock.h"
#include "core/viewmodel/MenuBarBatteryIconViewModel.h"
#include "desktop/popover/MenuBarBatteryIconView.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayItem.h"

namespace vantorel {

TrayPopover::TrayPopover(Services services, QObject* parent)
    : QObject(parent), clock_(services.clock),
      iconModel_(std::make_unique<MenuBarBatteryIconViewModel>(services.liveBattery, services.main)),
      iconView_(std::make_unique<MenuBarBatteryIconView>(*iconModel_, services.hasBattery, services.appearance,
                                                         services.lowPower)),
      item_(std::make_unique<TrayItem>(*iconView_)),
      popover_(std::make_unique<PopoverWindow>(services.visibility)) {
    connect(item_.get(), &TrayItem::activated, this, [this](std::optional<QRect> geometry) { activate(geometry); });
    connect(popover_.get(), &PopoverWindow::closed, this, [this] { toggle_.popoverClosed(clock_.now()); });
}

TrayPopover::~TrayPopover() {
    // The window reports its hiding to the visibility service while that still exists.
    popover_->hide();
}

void TrayPopover::show() { item_->show(); }

void TrayPopover::activate(std::optional<QRect> iconGeometry) {
    switch (toggle_.activated(clock_.now(), popover_->isVisible())) {
    case PopoverToggle::Action::show: popover_->showNextTo(iconGeometry); break;
    case PopoverToggle::Action::hide: popover_->hide(); break;
    case PopoverToggle::Action::none: break;
    }
}

} // namespace vantorel
