#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "core/platform/PowerSourceNotifier.h"
#include "core/support/Observable.h"

namespace vantorel {

// Power-source changes from UPower: a change of its "OnBattery" property
// (org.freedesktop.DBus.Properties.PropertiesChanged on /org/freedesktop/UPower).
// Callbacks run on the thread that owns this object (the main thread).
class UPowerPowerSourceNotifier final : public QObject, public PowerSourceNotifier {
    Q_OBJECT
public:
    explicit UPowerPowerSourceNotifier(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~UPowerPowerSourceNotifier() override;

    // Whether UPower is running on the bus.
    static bool isAvailable(const QDBusConnection& bus);

    // Nothing when the bus is not connected.
    std::optional<Subscription> subscribe(std::function<void()> callback) override;

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    bool ensureConnected();

    QDBusConnection bus_;
    bool connected_ = false;
    Signal<> changed_;
};

} // namespace vantorel
