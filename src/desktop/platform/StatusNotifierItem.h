#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include "desktop/platform/DbusMenuExporter.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantorel {

// The tray item as current panels take it: org.kde.StatusNotifierItem on the
// session bus, with its menu as com.canonical.dbusmenu. It registers with
// org.kde.StatusNotifierWatcher whenever a watcher owns that name, at start
// or later (a panel that starts after the program, or restarts), and says
// whether a watcher holds it. Main thread only.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
public:
    // One line of the item's menu; an empty title is a separator.
    using MenuEntry = DbusMenuExporter::Entry;

    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";

    // `id` and `title` name the item to the host (its Id and Title).
    StatusNotifierItem(QDBusConnection bus, QString id, QString title, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Starts following the watcher; nothing is on the bus before.
    void start();
    // Takes the picture; a host that holds the item is told only when it differs.
    void setIcon(const QImage& image);
    void setToolTip(const QString& title);
    void setMenu(std::vector<MenuEntry> entries);

    // Whether a watcher has taken the item.
    bool isRegistered() const { return registered_; }
    // Whether the bus could be used at all.
    bool isOnBus() const { return onBus_; }
    QString serviceName() const { return serviceName_; }
    // The picture as the host reads it: ARGB32, one byte per channel in
    // network order, on a square canvas so hosts scale it without distortion.
    static QByteArray networkOrderPixels(const QImage& square);
    static QImage squared(const QImage& image);

Q_SIGNALS:
    // A click: the host's screen position of it, when it gives one (0, 0 counts as none).
    void activated(std::optional<QPoint> at);
    // The host asks for the menu itself instead of reading it over dbusmenu.
    void contextMenuRequested(std::optional<QPoint> at);
    // Each answer about the registration: taken by a watcher, or not (none
    // there, gone, or refused), also when it did not change.
    void registrationAnswered(bool registered);

private:
    class Object;
    friend class Object;

    void watcherAppeared();
    void watcherGone();
    void setRegistered(bool registered);
    void emitSignal(const char* name);

    QDBusConnection bus_;
    QString id_;
    QString title_;
    QString toolTip_;
    QString serviceName_;
    QImage icon_;
    bool onBus_ = false;
    bool started_ = false;
    bool registered_ = false;
    // Counts registration attempts, so an answer to an older one is ignored.
    int attempt_ = 0;
    std::unique_ptr<Object> object_;
    std::unique_ptr<DbusMenuExporter> menu_;
    std::vector<DbusMenuExporter::Entry> menuEntries_;
};

} // namespace vantorel
