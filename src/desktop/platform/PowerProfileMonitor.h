#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vantorel {

// The low-power mode: power-profiles-daemon's "power-saver" profile, read
// over the system bus and followed through its property changes. Off while
// the daemon has not answered and when it is missing. Both the current bus
// name and the daemon's older one are asked, the current one first.
class PowerProfileMonitor final : public QObject {
    Q_OBJECT
public:
    explicit PowerProfileMonitor(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~PowerProfileMonitor() override;

    bool isLowPowerMode() const { return lowPower_; }
    // Whether the first read has come back (answered or failed).
    bool hasAnswered() const { return answered_; }

    static bool isPowerSaver(const QVariant& activeProfile);

Q_SIGNALS:
    void lowPowerModeChanged(bool on);

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void read(int daemon);
    void apply(bool on);

    QDBusConnection bus_;
    int connected_ = 0;
    bool answered_ = false;
    bool changedBeforeAnswer_ = false;
    bool lowPower_ = false;
};

} // namespace vantorel
