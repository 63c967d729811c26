/*
 * Turns logind's PrepareForSleep signal into will-sleep and did-wake callbacks while managing a
 * delay inhibitor. The constructor subscribes on the given bus and, only if that worked, asks for
 * the inhibitor. The slot sets sleeping_ first, then emits and releases the inhibitor on sleep, or
 * retakes it and emits on wake. The inhibitor request is asynchronous and guarded by requesting_,
 * so at most one Inhibit call is outstanding.
 */
#include "desktop/platform/LogindSleepWakeNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "core/support/Log.h"

namespace vantorel {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LogindSleepWakeNotifier::LogindSleepWakeNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        logger("SleepWake")->warn("bus not connected: sleep and wake are not observed");
        return;
    }
    listening_ = bus_.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                              SLOT(onPrepareForSleep(bool)));
    // Without the signal there is no sleep to delay, so no inhibitor is asked for.
    if (listening_) takeInhibitor();
}

LogindSleepWakeNotifier::~LogindSleepWakeNotifier() {
    if (listening_)
        bus_.disconnect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                        SLOT(onPrepareForSleep(bool)));
}

Subscription LogindSleepWakeNotifier::onWillSleep(std::function<void()> callback) {
    return willSleep_.subscribe([cb = std::move(callback)] { cb(); });
}

Subscription LogindSleepWakeNotifier::onDidWake(std::function<void()> callback) {
    return didWake_.subscribe([cb = std::move(callback)] { cb(); });
}

void LogindSleepWakeNotifier::onPrepareForSleep(bool start) {
    if (start) {
        // Set before emitting, so an Inhibit reply arriving during the sleep is dropped instead of
        // held.
        sleeping_ = true;
        willSleep_.emit(); // runs to completion while the inhibitor still holds the sleep back
        releaseInhibitor();
    } else {
        sleeping_ = false;
        // The request only goes out here; its reply comes later, so holdsInhibitor is still false
        // inside the wake callbacks.
        takeInhibitor();
        didWake_.emit();
    }
}

// Asked for without waiting: the UI thread never blocks on logind.
void LogindSleepWakeNotifier::takeInhibitor() {
    // Nothing is sent while a descriptor is held or a request is pending, which keeps a wake
    // during an outstanding request from sending a second one.
    if (inhibitor_.isValid() || requesting_ || !bus_.isConnected()) return;
    auto call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    // Inhibit's arguments: what is held back, who holds it, why, and the mode.
    call << QStringLiteral("sleep") << QStringLiteral("Vantorel")
         << QStringLiteral("Recording the battery level before sleep") << QStringLiteral("delay");
    requesting_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        requesting_ = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // An error or an invalid descriptor leaves no inhibitor; the next wake tries again.
        if (reply.isError() || !reply.value().isValid()) {
            logger("SleepWake")->warn("no sleep inhibitor: {}", reply.error().message().toStdString());
            return;
        }
        // Granted after the sleep began: holding it would only delay the sleep.
        if (!sleeping_) inhibitor_ = reply.value();
    });
}

// Closing our copy of the descriptor lets the sleep go ahead.
void LogindSleepWakeNotifier::releaseInhibitor() { inhibitor_ = QDBusUnixFileDescriptor(); }

} // namespace vantorel
