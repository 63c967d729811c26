#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace vantorel {

// The desktop's light or dark preference from the settings portal
// (org.freedesktop.portal.Settings, "org.freedesktop.appearance"
// "color-scheme"), followed through its SettingChanged signal. Absent while
// the portal has not answered, when it is missing, or when it states no
// preference: the palette then decides.
class PortalColorScheme final : public QObject {
    Q_OBJECT
public:
    enum class Scheme { dark, light };

    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalColorScheme() override;

    std::optional<Scheme> scheme() const { return scheme_; }
    // Whether the first read has come back (answered or failed).
    bool hasAnswered() const { return answered_; }

    // The portal's value: 1 prefers dark, 2 prefers light, anything else none.
    static std::optional<Scheme> fromPortalValue(const QVariant& value);

Q_SIGNALS:
    void schemeChanged();

private Q_SLOTS:
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void apply(std::optional<Scheme> scheme);

    QDBusConnection bus_;
    bool connected_ = false;
    bool answered_ = false;
    bool changedBeforeAnswer_ = false;
    std::optional<Scheme> scheme_;
};

} // namespace vantorel
