/*
 * Turns UPower's D-Bus signals into one change event for subscribers, and falls back to another
 * PowerSourceNotifier when UPower is absent. subscribe() first connects three signal matches. If
 * none of them connects, it switches at once to the fallback; otherwise decide() asks
 * asynchronously whether UPower owns its name. A "no" drops the matches and subscribes to the
 * fallback, whose events are posted back onto this object's thread. Both paths emit the same
 * changed_ signal, so subscriptions taken before the answer keep working after a switch. backend_
 * moves from undecided to one final value.
 */
#include "desktop/platform/UPowerPowerSourceNotifier.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include "core/support/Log.h"

namespace vantorel {

namespace {
const QString kUPowerService = QStringLiteral("org.freedesktop.UPower");
const QString kUPowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The same slot signatures are used to connect and to disconnect, so the matches are removed
// exactly.
const char* const kPropertiesSlot = SLOT(onPropertiesChanged(QString, QVariantMap, QStringList));
const char* const kDeviceSlot = SLOT(onDeviceListChanged(QDBusObjectPath));
} // namespace

UPowerPowerSourceNotifier::UPowerPowerSourceNotifier(QDBusConnection bus, PowerSourceNotifier* withoutUPower,
                                                     QObject* parent)
    : QObject(parent), bus_(std::move(bus)), withoutUPower_(withoutUPower) {}

UPowerPowerSourceNotifier::~UPowerPowerSourceNotifier() { disconnectAll(); }

// The arguments mirror ensureConnected(); it does nothing when no match was made.
void UPowerPowerSourceNotifier::disconnectAll() {
    if (!connected_) return;
    bus_.disconnect(kUPowerService, QString(), kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    kPropertiesSlot);
    bus_.disconnect(kUPowerService, kUPowerPath, kUPowerService, QStringLiteral("DeviceAdded"), this, kDeviceSlot);
    bus_.disconnect(kUPowerService, kUPowerPath, kUPowerService, QStringLiteral("DeviceRemoved"), this, kDeviceSlot);
    connected_ = false;
}

void UPowerPowerSourceNotifier::checkAvailability(const QDBusConnection& bus, QObject* context,
                                                  std::function<void(bool)> done) {
    QPointer<QObject> guard(context);
    if (!bus.isConnected()) {
        // On a dead bus the answer is still delivered later through the context's event queue,
        // never inside this call. The guard drops it when the context has been destroyed
        // meanwhile.
        QMetaObject::invokeMethod(
            context, [guard, done = std::move(done)] { if (guard) done(false); }, Qt::QueuedConnection);
        return;
    }
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << kUPowerService;
    // The watcher is a child of the context and the connection uses the context as receiver, so
    // destroying the context cancels the callback. An error or a 2000 ms timeout gives an invalid
    // reply, which reads as false.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, done = std::move(done)](QDBusPendingCallWatcher*) {
                         const QDBusPendingReply<bool> reply = *watcher;
                         watcher->deleteLater();
                         done(reply.isValid() && reply.value());
                     });
}

bool UPowerPowerSourceNotifier::ensureConnected() {
    if (connected_) return true;
    if (!bus_.isConnected()) return false;
    // Any object path of the service: the daemon's own and its devices'.
    const bool properties = bus_.connect(kUPowerService, QString(), kPropertiesInterface, QStringLiteral("PropertiesChanged"),
                                      this, kPropertiesSlot);
    const bool added = bus_.connect(kUPowerService, kUPowerPath, kUPowerService, QStringLiteral("DeviceAdded"), this, kDeviceSlot);
    const bool removed = bus_.connect(kUPowerService, kUPowerPath, kUPowerService, QStringLiteral("DeviceRemoved"), this, kDeviceSlot);
    // One working match is enough to count as connected; a partial set is only logged.
    connected_ = properties || added || removed;
    if (!(properties && added && removed)) logger("PowerSource")->warn("cannot listen to every UPower signal");
    return connected_;
}

void UPowerPowerSourceNotifier::decide() {
    // Asks at most once: the check is skipped once a backend is chosen or while an answer is
    // pending.
    if (backend_ != Backend::undecided || deciding_) return;
    deciding_ = true;
    checkAvailability(bus_, this, [this](bool available) {
        deciding_ = false;
        if (available) {
            backend_ = Backend::upower;
            return;
        }
        // UPower is absent, so its matches are dropped before events start to come from the
        // fallback.
        disconnectAll();
        useFallback();
    });
}

void UPowerPowerSourceNotifier::useFallback() {
    if (!withoutUPower_) {
        backend_ = Backend::none;
        return;
    }
    QPointer<UPowerPowerSourceNotifier> self(this);
    // The other notifier may call from its own thread: the event is taken to ours.
    fallback_ = withoutUPower_->subscribe([self] {
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->changed_.emit(); }, Qt::QueuedConnection);
    });
    // A fallback that refuses to subscribe leaves no source at all: Backend::none.
    backend_ = fallback_ ? Backend::fallback : Backend::none;
    if (!fallback_) logger("PowerSource")->warn("no power-source events: neither UPower nor kernel uevents");
}

std::optional<Subscription> UPowerPowerSourceNotifier::subscribe(std::function<void()> callback) {
    // Without bus matches the fallback is taken right away, without asking the bus. With no
    // fallback notifier, or one that gives no subscription, there is nothing to subscribe to.
    if (!ensureConnected()) {
        if (!withoutUPower_) return std::nullopt;
        if (backend_ == Backend::undecided) useFallback();
        if (!fallback_) return std::nullopt;
    } else {
        decide();
    }
    // Every path that gets here leaves changed_ fed either by UPower signals or by the fallback.
    return changed_.subscribe([cb = std::move(callback)] { cb(); });
}

void UPowerPowerSourceNotifier::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                    const QStringList& invalidated) {
    // Any change on a device interface counts, for example a battery's charge or an adapter going
    // online.
    if (interface == kDeviceInterface) {
        changed_.emit();
        return;
    }
    if (interface != kUPowerService) return;
    // The daemon's own properties count only when OnBattery is among the changed or invalidated
    // ones; a change to any other property alone is ignored.
    if (!changed.contains(QStringLiteral("OnBattery")) && !invalidated.contains(QStringLiteral("OnBattery"))) return;
    changed_.emit();
}

void UPowerPowerSourceNotifier::onDeviceListChanged(const QDBusObjectPath&) { changed_.emit(); }

} // namespace vantorel
