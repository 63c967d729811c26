#pragma once

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

namespace vantorel {

class MenuBarBatteryIconView;

// The tray item: a StatusNotifierItem on current desktops, an XEmbed icon
// elsewhere. Shows the battery picture, carries the program's name as its
// tooltip and reports each activation with the icon's place on screen when
// the host tells it (StatusNotifierItem hosts do not).
class TrayItem final : public QObject {
    Q_OBJECT
public:
    explicit TrayItem(MenuBarBatteryIconView& icon, QObject* parent = nullptr);
    ~TrayItem() override;

    // Shows the item; the picture follows the icon view from then on.
    void show();
    QSystemTrayIcon& systemTrayIcon() { return *tray_; }
    static bool isHostAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

Q_SIGNALS:
    void activated(std::optional<QRect> iconGeometry);

private:
    MenuBarBatteryIconView& icon_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

} // namespace vantorel
