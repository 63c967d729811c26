#include "desktop/popover/TrayItem.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMetaObject>
#include <QSystemTrayIcon>

#include "core/support/Log.h"
#include "desktop/platform/StatusNotifierItem.h"
#include "desktop/popover/MenuBarBatteryIconView.h"

namespace vantorel {

namespace {
const QString kName = QStringLiteral("Vantorel");

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Platforms without a screen to show a window on.
bool headless() {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}
} // namespace

TrayItem::TrayItem(MenuBarBatteryIconView& icon, Options options, QObject* parent)
    : QObject(parent), icon_(icon), options_(std::move(options)),
      sni_(std::make_unique<StatusNotifierItem>(options_.bus, QStringLiteral("vantorel"), kName)),
      menu_(std::make_unique<QMenu>()) {
    qRegisterMetaType<Anchor>();
    qRegisterMetaType<Host>();
    sni_->setIcon(icon_.image());
    connect(&icon_, &MenuBarBatteryIconView::imageChanged, this, [this] {
        sni_->setIcon(icon_.image());
        if (xembed_) xembed_->setIcon(icon_.icon());
    });
    connect(sni_.get(), &StatusNotifierItem::registrationAnswered, this, [this](bool registered) {
        if (registered) useStatusNotifier();
        else useXEmbed();
    });
    connect(sni_.get(), &StatusNotifierItem::activated, this, [this](std::optional<QPoint> at) {
        if (at) lastPoint_ = at;
        Q_EMIT activated(Anchor{std::nullopt, at});
    });
    connect(sni_.get(), &StatusNotifierItem::contextMenuRequested, this,
            [this](std::optional<QPoint> at) { showMenuAt(at); });
    noHostTimer_.setSingleShot(true);
    noHostTimer_.setInterval(options_.noHostAfterMs);
    connect(&noHostTimer_, &QTimer::timeout, this, [this] {
        if (host_ != Host::none || headless()) return;
        logger("TrayItem")->warn("no tray host: neither a StatusNotifierWatcher on the session bus nor an XEmbed "
                                 "tray; the popover's content opens in a window");
        Q_EMIT noHost();
    });
}

TrayItem::~TrayItem() = default;

void TrayItem::setMenu(std::vector<GearMenu::Entry> entries) {
    entries_ = std::move(entries);
    menu_->clear();
    std::vector<StatusNotifierItem::MenuEntry> lines;
    for (const auto& entry : entries_) {
        if (entry.title.isEmpty()) menu_->addSeparator();
        else menu_->addAction(entry.title, this, entry.action);
        lines.push_back({entry.title, entry.action});
    }
    sni_->setMenu(std::move(lines));
}

void TrayItem::show() {
    if (shown_) return;
    shown_ = true;
    noHostTimer_.start();
    sni_->start();
    // Without a bus only the XEmbed tray can show the item.
    if (!sni_->isOnBus()) useXEmbed();
}

TrayItem::Anchor TrayItem::lastAnchor() const {
    if (xembed_ && host_ == Host::xembed) {
        const QRect geometry = xembed_->geometry();
        if (geometry.isValid() && !geometry.isEmpty()) return {geometry, std::nullopt};
    }
    if (host_ == Host::statusNotifier) return {std::nullopt, lastPoint_};
    return {};
}

void TrayItem::useStatusNotifier() {
    // The item is on the panel; an XEmbed icon beside it would be a second one.
    xembed_.reset();
    setHost(Host::statusNotifier);
}

void TrayItem::useXEmbed() {
    if (!onX11()) {
        setHost(Host::none);
        return;
    }
    if (!xembed_) {
        xembed_ = std::make_unique<QSystemTrayIcon>();
        xembed_->setToolTip(kName);
        xembed_->setIcon(icon_.icon());
        xembed_->setContextMenu(menu_.get());
        connect(xembed_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // The context menu is Qt's to show; a middle or double click opens the popover as a click does.
            if (reason == QSystemTrayIcon::Context) return;
            const QRect geometry = xembed_->geometry();
            Q_EMIT activated(Anchor{geometry.isValid() && !geometry.isEmpty() ? std::optional(geometry) : std::nullopt,
                                    std::nullopt});
        });
        xembed_->show();
    }
    if (!watchingXEmbedTray_) {
        watchingXEmbedTray_ = true;
        // The X11 platform says when a tray takes or gives up the tray
        // selection; Qt docks a shown icon by itself, this only follows it.
        // The native interface is a QObject whose type is not public.
        auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
        if (native && native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0)
            connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(updateXEmbedHost()));
    }
    updateXEmbedHost();
}

void TrayItem::updateXEmbedHost() {
    if (!xembed_) return;
    setHost(QSystemTrayIcon::isSystemTrayAvailable() ? Host::xembed : Host::none);
}

void TrayItem::setHost(Host host) {
    if (host == host_) return;
    host_ = host;
    switch (host) {
    case Host::statusNotifier: logger("TrayItem")->info("shown as a StatusNotifierItem"); break;
    case Host::xembed: logger("TrayItem")->info("shown in the XEmbed tray"); break;
    case Host::none: logger("TrayItem")->info("no tray host shows the item now"); break;
    }
    Q_EMIT hostChanged(host);
}

void TrayItem::showMenuAt(std::optional<QPoint> at) {
    // A parentless menu can be placed only on X11; hosts elsewhere read the menu over dbusmenu.
    if (!onX11() || !at) return;
    menu_->popup(*at);
}

} // namespace vantorel
