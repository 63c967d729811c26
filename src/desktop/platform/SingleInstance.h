#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vantorel {

// One running program per session: it owns a well-known name on the session
// bus and answers org.freedesktop.Application's Activate there, so another
// launch hands over to it instead of starting a second measurer. Main thread
// only.
class SingleInstance final : public QDBusVirtualObject {
public:
    static constexpr const char* busName = "app.vantorel.vantorel";
    static constexpr const char* objectPath = "/app/vantorel/vantorel";

    enum class Claim {
        owned,          // this process is the one
        runningElsewhere, // another process owns the name
        noBus,          // no session bus: the caller guards by other means
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus());
    ~SingleInstance() override;

    // Puts the object on the bus, then asks for the name without queueing.
    Claim claim();
    // Asks the owner of the name to come forward; false, with the reason in
    // `why`, when it did not answer in time.
    bool activateRunning(const QVariantMap& platformData, QString* why = nullptr, int timeoutMs = 10000);
    // What an Activate does; one that came before the handler runs when it is set.
    void setActivationHandler(std::function<void(const QVariantMap& platformData)> handler);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection bus_;
    bool exported_ = false;
    bool owned_ = false;
    std::function<void(const QVariantMap&)> handler_;
    std::optional<QVariantMap> pending_;
};

} // namespace vantorel
