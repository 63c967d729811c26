#pragma once

#include <QObject>

#include <memory>
#include <optional>

#include <QPoint>
#include <QRect>

#include "core/viewmodel/PopoverToggle.h"
#include "desktop/popover/TrayItem.h"

namespace vantorel {

class Clock;
class DSAppearance;
class Executor;
class LiveBatteryService;
class MenuBarBatteryIconView;
class MenuBarBatteryIconViewModel;
class PopoverVisibilityService;
class PopoverWindow;
class PowerProfileMonitor;
class TrayItem;

// The tray item with its battery picture and the popover it opens: a click
// opens a closed popover and closes an open one; the click that already
// closed the popover as a click outside it does not open it again. Where no
// tray shows the item a few seconds after start, the popover's content opens
// in an ordinary window instead; once a tray shows the item, that window
// closes.
class TrayPopover final : public QObject {
    Q_OBJECT
public:
    struct Services {
        LiveBatteryService& liveBattery;
        PopoverVisibilityService& visibility;
        Executor& main;
        const Clock& clock;
        DSAppearance& appearance;
        PowerProfileMonitor* lowPower = nullptr; // none: the low-power mode reads as off
        bool hasBattery = true;
        TrayItem::Options tray{};
    };

    explicit TrayPopover(Services services, QObject* parent = nullptr);
    ~TrayPopover() override;

    // Shows the tray item.
    void show();
    // What a click on the item does.
    void activate(std::optional<QRect> iconGeometry, std::optional<QPoint> hostPoint = std::nullopt);
    // Brings the figures forward without a click (another launch, a
    // notification): the popover next to the icon where a tray shows it,
    // else the window; an open one stays open.
    void showPopoverOrWindow();

    MenuBarBatteryIconView& icon() { return *iconView_; }
    TrayItem& item() { return *item_; }
    PopoverWindow& popover() { return *popover_; }

private:
    const Clock& clock_;
    std::unique_ptr<MenuBarBatteryIconViewModel> iconModel_;
    std::unique_ptr<MenuBarBatteryIconView> iconView_;
    std::unique_ptr<TrayItem> item_;
    std::unique_ptr<PopoverWindow> popover_;
    PopoverToggle toggle_;
};

} // namespace vantorel
