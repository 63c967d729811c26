/*
 * Follows power-profiles-daemon's ActiveProfile and reports whether it is "power-saver". The
 * constructor subscribes to PropertiesChanged under each bus name in daemons, counting the
 * successes in connected_. It then reads the property under the first name, moving to the next on
 * error. answered_ is set once a read answers or the last name fails, and apply emits
 * lowPowerModeChanged only when the flag flips.
 */
#include "desktop/platform/PowerProfileMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <array>

#include "core/support/Log.h"

namespace vantorel {

namespace {
struct Daemon {
    const char* service;
    const char* path;
};
// The interface is named like the service.
constexpr std::array<Daemon, 2> daemons{{
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
}};
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kActiveProfile = QStringLiteral("ActiveProfile");
} // namespace

PowerProfileMonitor::PowerProfileMonitor(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        // With no bus, low-power mode stays off and hasAnswered reports true at once.
        answered_ = true;
        return;
    }
    for (const auto& d : daemons) {
        if (bus_.connect(QString::fromLatin1(d.service), QString::fromLatin1(d.path), kProperties,
                         QStringLiteral("PropertiesChanged"), this,
                         SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))))
            ++connected_;
    }
    read(0);
}

PowerProfileMonitor::~PowerProfileMonitor() {
    if (!bus_.isConnected()) return;
    for (const auto& d : daemons)
        bus_.disconnect(QString::fromLatin1(d.service), QString::fromLatin1(d.path), kProperties,
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

bool PowerProfileMonitor::isPowerSaver(const QVariant& activeProfile) {
    QVariant v = activeProfile;
    // Unwraps one QDBusVariant layer when present, so a wrapped value and a bare one are judged
    // alike.
    if (v.userType() == qMetaTypeId<QDBusVariant>()) v = qvariant_cast<QDBusVariant>(v).variant();
    // Only a string equal to "power-saver" counts; any other type or profile, such as "balanced",
    // reads as off.
    return v.userType() == QMetaType::QString && v.toString() == QLatin1String("power-saver");
}

void PowerProfileMonitor::read(int daemon) {
    // daemon must index the array; callers pass 0, or daemon + 1 only while it stays below the
    // array size.
    const auto& d = daemons[static_cast<std::size_t>(daemon)];
    auto call = QDBusMessage::createMethodCall(QString::fromLatin1(d.service), QString::fromLatin1(d.path),
                                               kProperties, QStringLiteral("Get"));
    // Properties.Get takes the interface name first, which here is the same as the service name.
    call << QString::fromLatin1(d.service) << kActiveProfile;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, daemon](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            // An error under index 0 moves the read to index 1; an error under index 1 ends the
            // search with the mode off.
            if (daemon + 1 < static_cast<int>(daemons.size())) {
                read(daemon + 1);
                return;
            }
            answered_ = true;
            logger("PowerProfile")->info("no power profile ({}); low-power mode reads as off",
                                         reply.error().message().toStdString());
            return;
        }
        answered_ = true;
        // A change signalled while the read was under way is newer.
        if (!changedBeforeAnswer_) apply(isPowerSaver(reply.argumentAt(0)));
    });
}

void PowerProfileMonitor::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                              const QStringList&) {
    bool ours = false;
    // The interface argument must match one of the daemon names and the map must hold
    // ActiveProfile; anything else is ignored.
    for (const auto& d : daemons) ours = ours || interface == QLatin1String(d.service);
    if (!ours || !changed.contains(kActiveProfile)) return;
    // Flagged only before the first answer; after it, each change applies directly.
    if (!answered_) changedBeforeAnswer_ = true;
    apply(isPowerSaver(changed.value(kActiveProfile)));
}

void PowerProfileMonitor::apply(bool on) {
    // Unchanged values emit nothing, so listeners see only flips.
    if (on == lowPower_) return;
    lowPower_ = on;
    Q_EMIT lowPowerModeChanged(on);
}

} // namespace vantorel
