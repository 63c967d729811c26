#pragma once

// The panel's side of the StatusNotifierItem protocol, as a stand-in on a
// private bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>

namespace vantorel::testing {

// The panel's side of the protocol: it says a host is there and takes
// registrations.
class FakeWatcher final : public QDBusVirtualObject {
public:
    explicit FakeWatcher(QDBusConnection bus) : bus_(std::move(bus)) {
        bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        bus_.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), this);
    }
    // Items read the watcher through a proxy that needs its description.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "</interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto args = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && message.member() == QLatin1String("Get")) {
            const QString name = args.value(1).toString();
            QVariant value;
            if (name == QLatin1String("IsStatusNotifierHostRegistered")) value = true;
            else if (name == QLatin1String("ProtocolVersion")) value = 0;
            else if (name == QLatin1String("RegisteredStatusNotifierItems")) value = QStringList(items);
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            QString service = args.value(0).toString();
            // An item may register by its object path alone: it is the sender's.
            if (service.startsWith(QLatin1Char('/'))) service = message.service();
            items << service;
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    // A click on an item, as the panel sends it.
    QDBusMessage activate(const QString& item, int x = 100, int y = 10) const {
        auto call = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                  QStringLiteral("org.kde.StatusNotifierItem"),
                                                  QStringLiteral("Activate"));
        call.setArguments({x, y});
        return bus_.call(call);
    }
    // The panel goes away.
    ~FakeWatcher() override {
        bus_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    QStringList items;

private:
    QDBusConnection bus_;
};

} // namespace vantorel::testing
