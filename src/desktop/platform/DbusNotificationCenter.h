#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

#include "core/alerts/NotificationCenter.h"

namespace vantorel {

// The desktop's notification server (org.freedesktop.Notifications) as our
// notification centre. A category's actions go out with each notification,
// beside the "default" action of a tap; the server's answers come back to
// the delegate only for notifications we posted, and only from the server
// that took them. A notification acted on is withdrawn from the server. Lives
// on the main thread; every call returns at once.
class DbusNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";

    explicit DbusNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DbusNotificationCenter() override;

    void setCategories(std::vector<Category> categories) override;
    void setDelegate(Delegate* delegate) override { delegate_ = delegate; }
    // Authorised when a server answers; not determined otherwise.
    void authorizationStatus(std::function<void(Authorization)> reply) override;
    // There is nothing to ask on this desktop: granted when a server answers.
    void requestAuthorization(std::function<void(bool granted)> reply) override;
    void add(Request request) override;

    // How many posted notifications are still open.
    std::size_t openCount() const { return posted_.size(); }
private Q_SLOTS:
    void onActionInvoked(const QDBusMessage& message);
    void onNotificationClosed(const QDBusMessage& message);

private:
    struct Posted {
        Request request;
        QString server; // the unique bus name that took it
    };
    void probe(std::function<void(bool answered)> reply);
    void notify(const Request& request, bool bodyMarkup);
    // The posted request the message speaks of, when it came from its server.
    std::optional<Request> match(const QDBusMessage& message, bool forget);

    QDBusConnection bus_;
    std::vector<Category> categories_;
    Delegate* delegate_ = nullptr;
    std::optional<bool> bodyMarkup_;
    std::map<uint, Posted> posted_;
};

} // namespace vantorel
