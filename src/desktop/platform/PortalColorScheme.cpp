/*
 * Tracks the desktop's colour-scheme setting through the settings portal. The constructor listens
 * for SettingChanged and starts an asynchronous ReadOne, falling back to Read on portals that lack
 * it; answered_ marks the end of that first read, whether it succeeded or failed. apply stores a
 * new value and emits schemeChanged only when it differs. A change signalled before the read
 * answers wins over the read's older value.
 */
#include "desktop/platform/PortalColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "core/support/Log.h"

namespace vantorel {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read wraps the value in one more variant than ReadOne does.
QVariant unwrap(QVariant v) {
    // Peels at most four QDBusVariant layers; a value that is not a QDBusVariant comes back as it
    // is. Read's reply needs one more pass than ReadOne's to reach the number.
    for (int i = 0; i < 4 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}
} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        // With no bus there is nothing to wait for: hasAnswered is true at once and the scheme
        // stays absent.
        answered_ = true;
        return;
    }
    // The signal's slot takes a variant; QtDBus matches it only once the type
    // is known to the meta-type system.
    qRegisterMetaType<QDBusVariant>();
    connected_ = bus_.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // The first read still sets the scheme, but later changes go unseen.
    if (!connected_) logger("Appearance")->warn("cannot listen to the settings portal");
    read(QStringLiteral("ReadOne"));
}

PortalColorScheme::~PortalColorScheme() {
    if (connected_)
        bus_.disconnect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

std::optional<PortalColorScheme::Scheme> PortalColorScheme::fromPortalValue(const QVariant& value) {
    const QVariant v = unwrap(value);
    bool ok = false;
    const uint n = v.toUInt(&ok);
    // Anything that cannot be read as an unsigned number gives no preference, as do 0 and every
    // number other than 1 and 2.
    if (!ok) return std::nullopt;
    if (n == 1) return Scheme::dark;
    if (n == 2) return Scheme::light;
    return std::nullopt;
}

void PortalColorScheme::read(const QString& method) {
    auto call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, method);
    call << kNamespace << kKey;
    // A call not answered within 2000 ms comes back as an error and ends the first read with no
    // scheme.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            // Portals before version 2 have only Read.
            if (method == QLatin1String("ReadOne") &&
                reply.error().type() == QDBusError::UnknownMethod) {
                // The fallback read takes over; answered_ stays false until it returns.
                read(QStringLiteral("Read"));
                return;
            }
            // Any other failure still counts as answered, and the scheme is left as it was.
            answered_ = true;
            logger("Appearance")->info("no colour scheme from the settings portal: {}",
                                       reply.error().message().toStdString());
            return;
        }
        answered_ = true;
        // A change signalled while the read was under way is newer.
        if (!changedBeforeAnswer_) apply(fromPortalValue(reply.argumentAt(0)));
    });
}

void PortalColorScheme::onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
    if (ns != kNamespace || key != kKey) return;
    // Recorded only before the first answer; afterwards each change simply applies.
    if (!answered_) changedBeforeAnswer_ = true;
    apply(fromPortalValue(value.variant()));
}

void PortalColorScheme::apply(std::optional<Scheme> scheme) {
    // Equal values, including both absent, emit nothing.
    if (scheme == scheme_) return;
    scheme_ = scheme;
    Q_EMIT schemeChanged();
}

} // namespace vantorel
