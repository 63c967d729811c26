/*
 * Tests PortalColorScheme in two ways. One test checks how it maps raw portal values. The others
 * run it on a private bus against FakePortal, which answers ReadOne or Read for the appearance
 * color-scheme key and emits SettingChanged on request. The scheme object reports its first answer
 * through hasAnswered and scheme, emits schemeChanged whenever the value it holds changes, and
 * still gets an answer through Read when ReadOne is refused. With no portal on the bus, or an
 * unconnected bus, it ends with no preference.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include "desktop/platform/DbusTestSupport.h"
#include "desktop/platform/PortalColorScheme.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

using Scheme = PortalColorScheme::Scheme;

// The portal's object path and settings interface, shared by the fake's registration and the
// signals it sends.
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal as far as the appearance goes. `hasReadOne` false
// plays a portal before version 2, which answers only Read (one variant more).
class FakePortal final : public QDBusVirtualObject {
public:
    // value is what every read answers, whatever type it holds; later changes go out only as
    // signals and leave value as it was.
    FakePortal(QDBusConnection bus, QVariant value, bool hasReadOne = true)
        : bus_(std::move(bus)), value_(std::move(value)), hasReadOne_(hasReadOne) {
        bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.registerVirtualObject(kPath, this);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto args = message.arguments();
        // Only the appearance namespace's color-scheme key is served; any other pair falls through
        // to the error below.
        const bool ours = args.value(0).toString() == QLatin1String("org.freedesktop.appearance") &&
                          args.value(1).toString() == QLatin1String("color-scheme");
        if (message.member() == QLatin1String("ReadOne") && hasReadOne_ && ours) {
            // ReadOne wraps the value in a single variant.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value_))));
            return true;
        }
        if (message.member() == QLatin1String("Read") && ours) {
            // Only Read calls are counted, so a test can check that Read was used exactly once.
            ++reads;
            const QVariant inner = QVariant::fromValue(QDBusVariant(value_));
            // Read wraps the value twice: a variant inside the reply's variant.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
            return true;
        }
        if (message.member() == QLatin1String("ReadOne") || message.member() == QLatin1String("Read")) {
            // Answers with UnknownMethod, which covers both a ReadOne this portal lacks and a key
            // it does not serve.
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
            return true;
        }
        return false;
    }
    void change(const QString& ns, const QString& key, const QVariant& value) {
        auto signal = QDBusMessage::createSignal(kPath, kSettings, QStringLiteral("SettingChanged"));
        // SettingChanged carries the namespace, the key and the new value as a variant.
        signal << ns << key << QVariant::fromValue(QDBusVariant(value));
        bus_.send(signal);
    }
    void changeScheme(uint value) { change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), value); }
    int reads = 0;

private:
    QDBusConnection bus_;
    QVariant value_;
    bool hasReadOne_;
};

class Portal : public PrivateBusTest {};

} // namespace

// 1 and 2 are dark and light. 0 (no preference) and unknown values such as 7 give nullopt, as do a
// string and an empty variant.
TEST(PortalColorSchemeValue, PortalValuesMapToSchemes) {
    EXPECT_EQ(PortalColorScheme::fromPortalValue(1u), Scheme::dark);
    EXPECT_EQ(PortalColorScheme::fromPortalValue(2u), Scheme::light);
    EXPECT_EQ(PortalColorScheme::fromPortalValue(0u), std::nullopt);
    EXPECT_EQ(PortalColorScheme::fromPortalValue(7u), std::nullopt);
    EXPECT_EQ(PortalColorScheme::fromPortalValue(QStringLiteral("dark")), std::nullopt);
    EXPECT_EQ(PortalColorScheme::fromPortalValue(QVariant()), std::nullopt);
    // as Read wraps it
    const QVariant nested = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))));
    EXPECT_EQ(PortalColorScheme::fromPortalValue(nested), Scheme::dark);
}

TEST_F(Portal, ReadsTheSchemeAndFollowsItsChanges) {
    auto portalBus = connect("service");
    FakePortal portal(portalBus, 1u);
    PortalColorScheme scheme(connect("client"));
    int changes = 0;
    // Counts every emission, the first answer included.
    QObject::connect(&scheme, &PortalColorScheme::schemeChanged, [&] { ++changes; });
    ASSERT_TRUE(pumpUntil([&] { return scheme.hasAnswered(); }));
    EXPECT_EQ(scheme.scheme(), Scheme::dark);
    // The first answer counts as a change, from nothing to dark.
    EXPECT_EQ(changes, 1);

    portal.changeScheme(2);
    ASSERT_TRUE(pumpUntil([&] { return scheme.scheme() == Scheme::light; }));
    EXPECT_EQ(changes, 2);

    // other settings, and the same value again, change nothing
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1u);
    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1u);
    // The same value as now, so no signal is expected.
    portal.changeScheme(2);
    pumpFor(200);
    EXPECT_EQ(scheme.scheme(), Scheme::light);
    // 200 ms gives the three signals time to arrive before the test asserts that nothing changed.
    EXPECT_EQ(changes, 2);

    // no preference: the palette decides
    portal.changeScheme(0);
    ASSERT_TRUE(pumpUntil([&] { return !scheme.scheme().has_value(); }));
    // Going from light to no preference is a change too.
    EXPECT_EQ(changes, 3);
}

TEST_F(Portal, OlderPortalIsReadThroughRead) {
    auto portalBus = connect("service");
    // Without ReadOne the fake refuses that call; the scheme still ends at light through a single
    // Read.
    FakePortal portal(portalBus, 2u, /*hasReadOne=*/false);
    PortalColorScheme scheme(connect("client"));
    ASSERT_TRUE(pumpUntil([&] { return scheme.hasAnswered(); }));
    EXPECT_EQ(portal.reads, 1);
    EXPECT_EQ(scheme.scheme(), Scheme::light);
}

TEST_F(Portal, MissingPortalLeavesNoPreference) {
    PortalColorScheme scheme(connect("client"));
    ASSERT_TRUE(pumpUntil([&] { return scheme.hasAnswered(); }));
    EXPECT_EQ(scheme.scheme(), std::nullopt);

    // A connection name that was never connected: the object has answered at once, with no
    // pumping, and holds no preference.
    PortalColorScheme offline(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_TRUE(offline.hasAnswered());
    EXPECT_EQ(offline.scheme(), std::nullopt);
}
