#include "desktop/popover/TrayItem.h"

#include "desktop/popover/MenuBarBatteryIconView.h"

namespace vantorel {

TrayItem::TrayItem(MenuBarBatteryIconView& icon, QObject* parent)
    : QObject(parent), icon_(icon), tray_(std::make_unique<QSystemTrayIcon>()) {
    tray_->setToolTip(QStringLiteral("Vantorel"));
    tray_->setIcon(icon_.icon());
    connect(&icon_, &MenuBarBatteryIconView::imageChanged, this, [this] { tray_->setIcon(icon_.icon()); });
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A middle click or a double click opens the popover as a click does;
        // the context-menu request has no menu of ours to show.
        if (reason == QSystemTrayIcon::Context) return;
        const QRect geometry = tray_->geometry();
        Q_EMIT activated(geometry.isValid() && !geometry.isEmpty() ? std::optional<QRect>(geometry) : std::nullopt);
    });
}

TrayItem::~TrayItem() = default;

void TrayItem::show() { tray_->show(); }

} // namespace vantorel
