/*
 * Tests PowerProfileMonitor against a fake power-profiles-daemon on a private bus, plus its static
 * check of a profile value. FakeProfiles claims a bus name and object path on the daemon's
 * connection and answers the ActiveProfile property. Its change() stores a new profile and then
 * emits PropertiesChanged. Each test gives the monitor its own client connection and pumps events
 * until the monitor has answered or its mode has flipped. One test uses the older bus name and
 * path, and one starts no daemon at all.
 */
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include "desktop/platform/DbusTestSupport.h"
#include "desktop/platform/PowerProfileMonitor.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// power-profiles-daemon as far as its active profile goes, under its current
// bus name or its older one.
class FakeProfiles final : public QDBusVirtualObject {
public:
    // The legacy flag picks the bus name and the object path together, so an older-name fake is
    // reachable only at the older path. Registration happens in the constructor, and the object is
    // registered as a pointer, so the fake has to stay alive while the monitor queries it.
    FakeProfiles(QDBusConnection bus, QString profile, bool legacy = false)
        : bus_(std::move(bus)), profile_(std::move(profile)),
          service_(legacy ? QStringLiteral("net.hadess.PowerProfiles")
                          : QStringLiteral("org.freedesktop.UPower.PowerProfiles")),
          path_(legacy ? QStringLiteral("/net/hadess/PowerProfiles")
                       : QStringLiteral("/org/freedesktop/UPower/PowerProfiles")) {
        bus_.registerService(service_);
        bus_.registerVirtualObject(path_, this);
    }
    QString introspect(const QString&) const override { return {}; }
    // Only a Get whose first argument names service_ and whose second names ActiveProfile is
    // answered, with the profile wrapped in a QDBusVariant as Properties.Get returns. Any other
    // message returns false, which tells the bus library it was not handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto args = message.arguments();
        if (message.member() == QLatin1String("Get") && args.value(0).toString() == service_ &&
            args.value(1).toString() == QLatin1String("ActiveProfile")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(profile_))));
            return true;
        }
        return false;
    }
    void change(const QString& profile) {
        // The profile is stored before the signal goes out, so a Get that arrives after the signal
        // agrees with it.
        profile_ = profile;
        auto signal = QDBusMessage::createSignal(path_, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                 QStringLiteral("PropertiesChanged"));
        // The arguments follow PropertiesChanged's layout: the interface name, a map of changed
        // values, and an empty list of invalidated names.
        signal << service_ << QVariantMap{{QStringLiteral("ActiveProfile"), profile}} << QStringList{};
        bus_.send(signal);
    }

private:
    QDBusConnection bus_;
    QString profile_;
    QString service_, path_;
};

class Profiles : public PrivateBusTest {};

} // namespace

// The match is exact and case-sensitive, so "Power-Saver" is rejected. A QDBusVariant wrapper is
// looked through, while an int or an invalid QVariant reads as not low power.
TEST(PowerProfileValue, OnlyThePowerSaverProfileIsLowPower) {
    EXPECT_TRUE(PowerProfileMonitor::isPowerSaver(QStringLiteral("power-saver")));
    EXPECT_TRUE(PowerProfileMonitor::isPowerSaver(QVariant::fromValue(QDBusVariant(QStringLiteral("power-saver")))));
    for (const QVariant& v : {QVariant(QStringLiteral("balanced")), QVariant(QStringLiteral("performance")),
                              QVariant(QStringLiteral("Power-Saver")), QVariant(1), QVariant()})
        EXPECT_FALSE(PowerProfileMonitor::isPowerSaver(v)) << v.toString().toStdString();
}

// heard gets one entry each time the boolean flips. The first answer gives true and balanced gives
// false. Performance leaves the mode off, so no signal fires. Power-saver then gives true again,
// which yields {true, false, true}.
TEST_F(Profiles, ReadsTheProfileAndFollowsItsChanges) {
    auto daemonBus = connect("daemon");
    FakeProfiles daemon(daemonBus, QStringLiteral("power-saver"));
    PowerProfileMonitor monitor(connect("client"));
    std::vector<bool> heard;
    QObject::connect(&monitor, &PowerProfileMonitor::lowPowerModeChanged, [&](bool on) { heard.push_back(on); });
    ASSERT_TRUE(pumpUntil([&] { return monitor.hasAnswered(); }));
    EXPECT_TRUE(monitor.isLowPowerMode());

    daemon.change(QStringLiteral("balanced"));
    ASSERT_TRUE(pumpUntil([&] { return !monitor.isLowPowerMode(); }));
    daemon.change(QStringLiteral("performance")); // still not low power: nobody hears of it
    daemon.change(QStringLiteral("power-saver"));
    ASSERT_TRUE(pumpUntil([&] { return monitor.isLowPowerMode(); }));
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

// Only the older name and path exist here, yet the monitor still reads power-saver, so it must try
// them when the current name is missing.
TEST_F(Profiles, TheOlderBusNameIsAskedWhenTheCurrentOneIsMissing) {
    auto daemonBus = connect("daemon");
    FakeProfiles daemon(daemonBus, QStringLiteral("power-saver"), /*legacy=*/true);
    PowerProfileMonitor monitor(connect("client"));
    ASSERT_TRUE(pumpUntil([&] { return monitor.hasAnswered(); }));
    EXPECT_TRUE(monitor.isLowPowerMode());
}

// No daemon is registered at all. The monitor must still count as answered, and low-power mode
// must read as off.
TEST_F(Profiles, WithoutTheDaemonTheModeReadsAsOff) {
    PowerProfileMonitor monitor(connect("client"));
    ASSERT_TRUE(pumpUntil([&] { return monitor.hasAnswered(); }));
    EXPECT_FALSE(monitor.isLowPowerMode());
}
