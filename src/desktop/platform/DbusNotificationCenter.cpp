/*
 * Posts notifications to the org.freedesktop.Notifications server and routes its signals back to
 * the delegate. add learns once whether the server renders body markup, then notify sends Notify
 * with the default action plus the matching category's actions. notify records the returned id,
 * with the unique name of the server that replied, in posted_. The ActionInvoked and
 * NotificationClosed slots pass each signal through match, which accepts it only for a recorded id
 * from that same server and then drops the record. Every bus call is asynchronous, and its reply
 * is handled on the event loop of this object's thread.
 */
#include "desktop/platform/DbusNotificationCenter.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "core/support/Log.h"
#include "desktop/platform/PlainText.h"

namespace vantorel {

namespace {

constexpr const char* interfaceName = "org.freedesktop.Notifications";
constexpr int callTimeoutMs = 5000;
// The close reason compared in onNotificationClosed; any other reason ends the record without
// telling the delegate.
constexpr uint dismissedByUser = 2;

QDBusMessage call(const char* member) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(DbusNotificationCenter::service),
                                          QString::fromLatin1(DbusNotificationCenter::path),
                                          QString::fromLatin1(interfaceName), QString::fromLatin1(member));
}

// Runs `then` with the reply (or error) once the call completes.
void whenAnswered(QDBusConnection& bus, const QDBusMessage& message, QObject* context,
                  std::function<void(const QDBusMessage&)> then) {
    // The watcher is parented to context, and the finished handler is connected with context as
    // receiver, so neither outlives it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, callTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then = std::move(then)](QDBusPendingCallWatcher* w) {
                         // deleteLater rather than delete, because the watcher is still inside its
                         // finished emission here.
                         w->deleteLater();
                         then(w->reply());
                     });
}

} // namespace

DbusNotificationCenter::DbusNotificationCenter(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Any sender: the slots check it against the server that took the notification.
    bus_.connect(QString(), QString::fromLatin1(path), QString::fromLatin1(interfaceName),
                 QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(QDBusMessage)));
    bus_.connect(QString(), QString::fromLatin1(path), QString::fromLatin1(interfaceName),
                 QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(QDBusMessage)));
}

DbusNotificationCenter::~DbusNotificationCenter() = default;

void DbusNotificationCenter::setCategories(std::vector<Category> categories) { categories_ = std::move(categories); }

void DbusNotificationCenter::probe(std::function<void(bool)> reply) {
    if (!bus_.isConnected()) {
        reply(false);
        return;
    }
    // Only a proper reply counts; an error, or no answer within callTimeoutMs, reports false.
    whenAnswered(bus_, call("GetServerInformation"), this, [reply = std::move(reply)](const QDBusMessage& answer) {
        reply(answer.type() == QDBusMessage::ReplyMessage);
    });
}

void DbusNotificationCenter::authorizationStatus(std::function<void(Authorization)> reply) {
    probe([reply = std::move(reply)](bool answered) {
        reply(answered ? Authorization::authorized : Authorization::notDetermined);
    });
}

void DbusNotificationCenter::requestAuthorization(std::function<void(bool)> reply) { probe(std::move(reply)); }

void DbusNotificationCenter::add(Request request) {
    if (!bus_.isConnected()) return;
    // Once a GetCapabilities reply has been seen, its cached answer is used and no capability call
    // is made.
    if (bodyMarkup_) {
        notify(request, *bodyMarkup_);
        return;
    }
    whenAnswered(bus_, call("GetCapabilities"), this, [this, request = std::move(request)](const QDBusMessage& answer) {
        const bool markup = answer.type() == QDBusMessage::ReplyMessage &&
                            answer.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
        // Only a real reply is cached; after an error this notification goes out unescaped, and
        // the next add asks again.
        if (answer.type() == QDBusMessage::ReplyMessage) bodyMarkup_ = markup;
        notify(request, markup);
    });
}

void DbusNotificationCenter::notify(const Request& request, bool bodyMarkup) {
    // The list alternates identifier and title; the default action carries an empty title. Every
    // category whose identifier matches appends its actions, so two categories sharing an
    // identifier both contribute.
    QStringList actions{QString::fromLatin1(defaultActionIdentifier), QString()};
    for (const auto& category : categories_) {
        if (category.identifier != request.content.categoryIdentifier) continue;
        for (const auto& action : category.actions)
            actions << QString::fromStdString(action.identifier) << QString::fromStdString(action.title);
    }
    const auto body = QString::fromStdString(request.content.body);
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("vantorel")},
                      {QStringLiteral("suppress-sound"), true}};
    auto message = call("Notify");
    // Notify's arguments in order: application name, replaces-id 0 for a new notification, no
    // icon, summary, body, actions, hints, and an expire timeout of -1 for the server's default.
    message << QStringLiteral("Vantorel") << uint(0) << QString() << QString::fromStdString(request.content.title)
            << (bodyMarkup ? PlainText::markup(body) : body) << actions << hints << int(-1);
    whenAnswered(bus_, message, this, [this, request](const QDBusMessage& answer) {
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
            logger("Notifications")->warn("the notification server refused a notification");
            return;
        }
        // The first reply argument is the server's id for the notification; answer.service() is
        // the replying connection's unique name, which match later compares. A reused id
        // overwrites the older record.
        posted_[answer.arguments().value(0).toUInt()] = Posted{request, answer.service()};
    });
}

std::optional<NotificationCenter::Request> DbusNotificationCenter::match(const QDBusMessage& message, bool forget) {
    const auto args = message.arguments();
    // An empty argument list or an unknown id yields nothing, as does a known id signalled by
    // another sender. With forget the record is erased, so a second signal for the same id is
    // ignored.
    if (args.isEmpty()) return std::nullopt;
    const auto it = posted_.find(args.value(0).toUInt());
    if (it == posted_.end() || it->second.server != message.service()) return std::nullopt;
    auto request = it->second.request;
    if (forget) posted_.erase(it);
    return request;
}

void DbusNotificationCenter::onActionInvoked(const QDBusMessage& message) {
    // Both the id and the action key are needed; a shorter message is dropped before match, so its
    // record stays.
    if (message.arguments().size() < 2) return;
    const auto request = match(message, true);
    if (!request) return;
    // Acted on: the notification goes, whatever the server does with it itself.
    auto close = call("CloseNotification");
    close << message.arguments().value(0).toUInt();
    // The reply is ignored. The NotificationClosed that follows finds no record, since match
    // already forgot it, so the delegate hears only the action.
    whenAnswered(bus_, close, this, [](const QDBusMessage&) {});
    if (delegate_)
        delegate_->didReceive(Response{message.arguments().value(1).toString().toStdString(), *request}, {});
}

void DbusNotificationCenter::onNotificationClosed(const QDBusMessage& message) {
    const auto request = match(message, true);
    if (!request) return;
    // Only a user dismissal reaches the delegate, as dismissActionIdentifier. Expiry or a close by
    // call just forgets the record; a missing reason reads as 0 and also does not match.
    if (message.arguments().value(1).toUInt() == dismissedByUser && delegate_)
        delegate_->didReceive(Response{dismissActionIdentifier, *request}, {});
}

} // namespace vantorel
