#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

#include "desktop/popover/GearMenu.h"

class QMenu;
class QSystemTrayIcon;

namespace vantorel {

class MenuBarBatteryIconView;
class StatusNotifierItem;

// The tray item. Current panels take a StatusNotifierItem, registered
// whenever a watcher is on the session bus (also one that starts after the
// program); where there is none, the XEmbed tray of an X11 panel shows it
// (QSystemTrayIcon), also one that starts later. Shows the battery picture,
// carries the program's name as its tooltip, offers the gear's menu on a
// right click, and reports each activation with where the host says it was.
// A few seconds after it is shown with nothing showing it, it says so once.
class TrayItem final : public QObject {
    Q_OBJECT
public:
    enum class Host { none, statusNotifier, xembed };

    struct Options {
        // The bus the StatusNotifierItem goes on; a disconnected one leaves XEmbed alone.
        QDBusConnection bus = QDBusConnection(QStringLiteral("vantorel-no-bus"));
        // How long after show() no host counts as none at all.
        int noHostAfterMs = 4000;
    };

    // Where the icon is: its geometry (XEmbed) or the point the host gave
    // with a click (StatusNotifierItem); both absent when the host said nothing.
    struct Anchor {
        std::optional<QRect> icon;
        std::optional<QPoint> point;
    };

    TrayItem(MenuBarBatteryIconView& icon, Options options, QObject* parent = nullptr);
    ~TrayItem() override;

    // The right click's menu: the same lines as the gear's.
    void setMenu(std::vector<GearMenu::Entry> entries);
    // Shows the item; the picture follows the icon view from then on.
    void show();

    Host host() const { return host_; }
    // Where the icon was last known to be, for an activation that is no click.
    Anchor lastAnchor() const;
    // None unless the XEmbed fallback is in use.
    QSystemTrayIcon* systemTrayIcon() const { return xembed_.get(); }
    StatusNotifierItem& statusNotifier() { return *sni_; }

Q_SIGNALS:
    void activated(vantorel::TrayItem::Anchor at);
    void hostChanged(vantorel::TrayItem::Host host);
    // Nothing shows the item a few seconds after it was shown; said once.
    void noHost();

private Q_SLOTS:
    void updateXEmbedHost();

private:
    void useStatusNotifier();
    void useXEmbed();
    void setHost(Host host);
    void showMenuAt(std::optional<QPoint> at);

    MenuBarBatteryIconView& icon_;
    Options options_;
    std::unique_ptr<StatusNotifierItem> sni_;
    std::unique_ptr<QSystemTrayIcon> xembed_;
    std::unique_ptr<QMenu> menu_;
    std::vector<GearMenu::Entry> entries_;
    QTimer noHostTimer_;
    Host host_ = Host::none;
    bool shown_ = false;
    bool watchingXEmbedTray_ = false;
    std::optional<QPoint> lastPoint_;
};

} // namespace vantorel
