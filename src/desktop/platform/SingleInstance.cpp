/*
 * Keeps one running copy of the program per session through a bus name and the
 * org.freedesktop.Application interface. claim exports this object, then asks for the name without
 * queueing or replacement. A losing copy withdraws the object and can call activateRunning, which
 * sends Activate to the owner and waits for its reply. On the owner, handleMessage answers
 * Activate at once and passes the platform data on later, keeping it in pending_ until
 * setActivationHandler supplies a handler.
 */
#include "desktop/platform/SingleInstance.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

#include "core/support/Log.h"

namespace vantorel {

namespace {
const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");
} // namespace

SingleInstance::SingleInstance(QDBusConnection bus) : bus_(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    // The name goes before the object, the reverse of claim, so the name never points at this
    // connection without the object behind it.
    if (owned_) bus_.unregisterService(QString::fromLatin1(busName));
    if (exported_) bus_.unregisterObject(QString::fromLatin1(objectPath));
}

SingleInstance::Claim SingleInstance::claim() {
    if (!bus_.isConnected() || !bus_.interface()) return Claim::noBus;
    // The object first, so a launch that finds the name finds the object too.
    exported_ = bus_.registerVirtualObject(QString::fromLatin1(objectPath), this, QDBusConnection::SingleNode);
    const auto reply = bus_.interface()->registerService(QString::fromLatin1(busName),
                                                         QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    // Any other valid answer means another connection holds the name; with DontQueueService this
    // one is not queued for it.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owned_ = true;
        return Claim::owned;
    }
    if (exported_) {
        // Withdrawn so that a copy that lost the name does not answer Activate itself.
        bus_.unregisterObject(QString::fromLatin1(objectPath));
        exported_ = false;
    }
    if (!reply.isValid()) {
        logger("VantorelApp")->warn("cannot ask for the program's name on the session bus: {}",
                                    reply.error().message().toStdString());
        // A failed request counts as no bus, not as another copy running.
        return Claim::noBus;
    }
    return Claim::runningElsewhere;
}

bool SingleInstance::activateRunning(const QVariantMap& platformData, QString* why, int timeoutMs) {
    auto call = QDBusMessage::createMethodCall(QString::fromLatin1(busName), QString::fromLatin1(objectPath), kApplicationInterface,
                                               QStringLiteral("Activate"));
    call << platformData;
    // Blocks the caller for up to timeoutMs; an error or timeout returns false, with the bus's
    // message in why when why is given.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    if (why) *why = reply.errorMessage();
    return false;
}

void SingleInstance::setActivationHandler(std::function<void(const QVariantMap&)> handler) {
    handler_ = std::move(handler);
    // A handler set after an activation arrived receives the stored data at once, and only once;
    // an empty handler leaves it pending. Only the latest pending activation survives, since each
    // one overwrites pending_.
    if (handler_ && pending_) {
        const QVariantMap data = *pending_;
        pending_.reset();
        handler_(data);
    }
}

QString SingleInstance::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"org.freedesktop.Application\">"
                          "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/>"
                          "</method>"
                          "<method name=\"Open\"><arg type=\"as\" name=\"uris\" direction=\"in\"/>"
                          "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
                          "<method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
                          "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
                          "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
                          "</interface>");
}

bool SingleInstance::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != kApplicationInterface) return false;
    if (message.member() == QLatin1String("Activate")) {
        // A missing or malformed first argument yields an empty map.
        const QVariantMap data = qdbus_cast<QVariantMap>(message.arguments().value(0));
        connection.send(message.createReply());
        logger("VantorelApp")->info("activated by another launch");
        // After the reply, so the other launch is not kept waiting on the window.
        QTimer::singleShot(0, this, [this, data] {
            if (handler_) handler_(data);
            else pending_ = data;
        });
        return true;
    }
    // The program opens no files and has no actions.
    if (message.member() == QLatin1String("Open") || message.member() == QLatin1String("ActivateAction")) {
        // Both methods are declared in introspect, so callers get a NotSupported error for them.
        connection.send(message.createErrorReply(QDBusError::NotSupported, QStringLiteral("not supported")));
        return true;
    }
    // Other members of the interface are not handled here.
    return false;
}

} // namespace vantorel
