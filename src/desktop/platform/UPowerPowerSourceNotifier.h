#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "core/platform/PowerSourceNotifier.h"
#include "core/support/Observable.h"

namespace vantorel {

// Power-source changes from UPower: a change of its "OnBattery" property,
// any property change of one of its devices (charge, state, an adapter's
// "Online") and devices coming and going. Where UPower is not on the bus,
// the notifier given for that case (the kernel's power-supply events) is
// used instead; whether UPower is there is asked without blocking.
// Callbacks run on the thread that owns this object (the main thread).
class UPowerPowerSourceNotifier final : public QObject, public PowerSourceNotifier {
    Q_OBJECT
public:
    explicit UPowerPowerSourceNotifier(QDBusConnection bus = QDBusConnection::systemBus(),
                                       PowerSourceNotifier* withoutUPower = nullptr, QObject* parent = nullptr);
    ~UPowerPowerSourceNotifier() override;

    // Asks the bus whether UPower is running; `done` runs later on the
    // context's thread (false on a dead bus), never when the context is gone.
    static void checkAvailability(const QDBusConnection& bus, QObject* context, std::function<void(bool)> done);

    // Nothing when neither the bus nor the other notifier can tell.
    std::optional<Subscription> subscribe(std::function<void()> callback) override;

    // Which source the events come from once the check has answered.
    enum class Backend { undecided, upower, fallback, none };
    Backend backend() const { return backend_; }

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onDeviceListChanged(const QDBusObjectPath& device);

private:
    bool ensureConnected();
    void disconnectAll();
    void decide();
    void useFallback();

    QDBusConnection bus_;
    PowerSourceNotifier* withoutUPower_;
    bool connected_ = false;
    bool deciding_ = false;
    Backend backend_ = Backend::undecided;
    std::optional<Subscription> fallback_;
    Signal<> changed_;
};

} // namespace vantorel
