/*
 * Plays the desktop notification service on a test bus. It takes the service name and object path,
 * answers the capability and server-information queries, records the arguments of each Notify and
 * the id of each CloseNotification, and sends ActionInvoked or NotificationClosed signals on
 * demand. Calls arrive asynchronously, so tests read notifications and closed only after pumping
 * the event loop.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace vantorel::testing {

// A notification server that keeps what it is sent and answers with ids 7, 8…;
// it notes the ids it is asked to close.
class FakeNotificationServer final : public QDBusVirtualObject {
public:
    // GetCapabilities returns capabilities unchanged, so the test controls what the client sees;
    // an empty list advertises neither actions nor markup.
    explicit FakeNotificationServer(QDBusConnection bus, QStringList capabilities)
        : bus_(std::move(bus)), capabilities_(std::move(capabilities)) {
        bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
        bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
    }
    QString introspect(const QString&) const override { return {}; }
    // Dispatches on the member name alone, without checking the interface; returning false leaves
    // any other method unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto member = message.member();
        if (member == QLatin1String("GetServerInformation")) {
            // Four strings, in the spec's order: name, vendor, version and spec version.
            connection.send(message.createReply(QVariantList{QStringLiteral("fake"), QStringLiteral("test"),
                                                             QStringLiteral("1"), QStringLiteral("1.2")}));
        } else if (member == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QVariant(capabilities_)));
        } else if (member == QLatin1String("Notify")) {
            // The whole argument list is kept in call order, so tests index it by Notify's
            // argument positions.
            notifications.push_back(message.arguments());
            // Post-increment: the first Notify gets 7 and the next gets 8. Sending a uint makes
            // the reply a D-Bus u, the type the spec gives notification ids.
            connection.send(message.createReply(QVariant::fromValue(nextID_++)));
        } else if (member == QLatin1String("CloseNotification")) {
            // Only the id is kept; the reply carries no values, since CloseNotification returns
            // nothing.
            closed.push_back(message.arguments().value(0).toUInt());
            connection.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }
    // Static, so any connection can send the same signal from the same path and interface; only
    // the sender's bus name tells a stranger's signal apart from the server's.
    static void emitFrom(QDBusConnection& bus, const char* name, const QVariantList& args) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                 QStringLiteral("org.freedesktop.Notifications"),
                                                 QString::fromLatin1(name));
        signal.setArguments(args);
        bus.send(signal);
    }
    // Sends from the connection that owns the notification service name.
    void emit(const char* name, const QVariantList& args) { emitFrom(bus_, name, args); }

    std::vector<QVariantList> notifications;
    std::vector<uint> closed; // ids asked to close

private:
    QDBusConnection bus_;
    QStringList capabilities_;
    uint nextID_ = 7;
};

} // namespace vantorel::testing
