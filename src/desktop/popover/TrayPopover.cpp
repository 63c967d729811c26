/*
 * Wires the tray item to the popover: the constructor builds the icon model, its view, the tray
 * item showing that view and the popover window, then connects the item's signals. Clicks arrive
 * through activate(), where PopoverToggle decides from the clock and the current visibility
 * whether to show, hide or do nothing. The popover's closed signal feeds the same toggle, so a
 * click that already closed it from outside does not reopen it. showPopoverOrWindow() brings the
 * figures forward without a click.
 */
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
      item_(std::make_unique<TrayItem>(*iconView_, services.tray)),
      popover_(std::make_unique<PopoverWindow>(services.visibility)) {
    connect(item_.get(), &TrayItem::activated, this,
            [this](const TrayItem::Anchor& at) { activate(at.icon, at.point); });
    connect(item_.get(), &TrayItem::noHost, this, [this] { popover_->showAsWindow(); });
    connect(item_.get(), &TrayItem::hostChanged, this, [this](TrayItem::Host host) {
        // The icon stands for the figures again; the stand-in window is not needed.
        if (host != TrayItem::Host::none && popover_->presentation() == PopoverWindow::Presentation::window &&
            popover_->isVisible())
            popover_->hide();
    });
    // The close time lets the toggle recognise a click that arrives just after the popover closed.
    connect(popover_.get(), &PopoverWindow::closed, this, [this] { toggle_.popoverClosed(clock_.now()); });
}

TrayPopover::~TrayPopover() {
    // The window reports its hiding to the visibility service while that still exists.
    popover_->hide();
}

void TrayPopover::show() { item_->show(); }

void TrayPopover::activate(std::optional<QRect> iconGeometry, std::optional<QPoint> hostPoint) {
    // A click on the icon while the stand-in window is open opens the popover there instead.
    const bool visible = popover_->isVisible() && popover_->presentation() != PopoverWindow::Presentation::window;
    switch (toggle_.activated(clock_.now(), visible)) {
    case PopoverToggle::Action::show: popover_->showNextTo(iconGeometry, hostPoint); break;
    case PopoverToggle::Action::hide: popover_->hide(); break;
    case PopoverToggle::Action::none: break;
    }
}

} // namespace vantorel

namespace vantorel {

void TrayPopover::showPopoverOrWindow() {
    if (popover_->isVisible()) {
        popover_->raise();
        popover_->activateWindow();
        return;
    }
    // With no tray host there is no icon to anchor to, so the window form is used.
    if (item_->host() == TrayItem::Host::none) {
        popover_->showAsWindow();
        return;
    }
    // No click point exists here, so the last anchor the item knows is used.
    const TrayItem::Anchor at = item_->lastAnchor();
    popover_->showNextTo(at.icon, at.point, /*atClick=*/false);
}

} // namespace vantorel
