#include "desktop/platform/UPowerPowerSourceNotifier.h"

#include <QDBusConnectionInterface>

#include "core/support/Log.h"

namespace vantorel {

namespace {
const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

UPowerPowerSourceNotifier::UPowerPowerSourceNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

UPowerPowerSourceNotifier::~UPowerPowerSourceNotifier() {
    if (connected_)
        bus_.disconnect(kService, kPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                        SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

bool UPowerPowerSourceNotifier::isAvailable(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    auto reply = bus.interface()->isServiceRegistered(kService);
    return reply.isValid() && reply.value();
}

bool UPowerPowerSourceNotifier::ensureConnected() {
    if (connected_) return true;
    if (!bus_.isConnected()) return false;
    connected_ = bus_.connect(kService, kPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                              SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    if (!connected_) logger("PowerSource")->warn("cannot listen to UPower property changes");
    return connected_;
}

std::optional<Subscription> UPowerPowerSourceNotifier::subscribe(std::function<void()> callback) {
    if (!ensureConnected()) return std::nullopt;
    return changed_.subscribe([cb = std::move(callback)] { cb(); });
}

void UPowerPowerSourceNotifier::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                    const QStringList& invalidated) {
    if (interface != kService) return;
    if (!changed.contains(QStringLiteral("OnBattery")) && !invalidated.contains(QStringLiteral("OnBattery"))) return;
    changed_.emit();
}

} // namespace vantorel
