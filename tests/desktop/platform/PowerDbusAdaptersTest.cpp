/*
 * Exercises the logind sleep/wake adapter and the UPower power-source adapter on a private session
 * bus. FakeLogind answers Inhibit with the write end of a pipe and keeps the read end, so a test
 * can poll whether the client still holds the inhibitor around PrepareForSleep signals. UPower is
 * played simply by owning its bus name and sending its signals from that same connection. Tests
 * pump the event loop and count callbacks or events, and they also cover the fallback notifier
 * used without UPower and the quiet adapters left when the bus goes away.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>

#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "core/platform/fixture/FixtureBatteryController.h"
#include "core/platform/fixture/FixturePowerSourceNotifier.h"
#include "core/platform/fixture/FixturePowerSources.h"
#include "core/sensors/PowerSourceService.h"
#include "desktop/platform/DbusTestSupport.h"
#include "desktop/platform/LogindSleepWakeNotifier.h"
#include "desktop/platform/UPowerPowerSourceNotifier.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Answers only Inhibit on logind's object path; each call is recorded and gets a fresh pipe whose
// write end goes to the caller.
class FakeLogind final : public QDBusVirtualObject {
public:
    explicit FakeLogind(QDBusConnection bus) : bus_(std::move(bus)) {
        bus_.registerService(QStringLiteral("org.freedesktop.login1"));
        bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), this);
    }
    // Closes the read ends kept for latestHeld; each write end belongs to whoever received it.
    ~FakeLogind() override {
        for (int fd : readEnds_) close(fd);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Any other member returns false and is left unhandled.
        if (message.member() != QLatin1String("Inhibit")) return false;
        // The arguments follow logind's Inhibit: what, who, why and mode.
        calls.push_back(message.arguments());
        int fds[2];
        // With O_CLOEXEC, a process spawned in the meantime does not inherit the pipe; an
        // inherited write end would keep latestHeld true.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        readEnds_.push_back(fds[0]);
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))));
        close(fds[1]); // the reply carried its own copy
        return true;
    }
    void prepareForSleep(bool start) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                                 QStringLiteral("PrepareForSleep"));
        // true announces the coming sleep, false the wake after it.
        signal << start;
        bus_.send(signal);
    }
    // Whether the newest inhibitor handed out is still held by someone.
    bool latestHeld() const {
        if (readEnds_.empty()) return false;
        // A zero timeout makes poll report at once, so the check never blocks the test.
        pollfd p{readEnds_.back(), POLLIN, 0};
        return poll(&p, 1, 0) == 0; // POLLHUP once the write end is closed everywhere
    }
    // Inhibit arguments, one list per call, in call order.
    std::vector<QVariantList> calls;

private:
    QDBusConnection bus_;
    std::vector<int> readEnds_;
};

// The asynchronous answer to "is UPower on this bus?".
std::optional<bool> upowerAvailable(const QDBusConnection& bus) {
    // context lives only for this call, the pump included; the result is nullopt if no answer
    // comes within pumpUntil's default 3000 ms.
    QObject context;
    std::optional<bool> answer;
    UPowerPowerSourceNotifier::checkAvailability(bus, &context, [&](bool available) { answer = available; });
    // Fails the test if the callback ran inside checkAvailability itself rather than later, from
    // the event loop.
    EXPECT_FALSE(answer) << "answered before the event loop ran";
    pumpUntil([&] { return answer.has_value(); });
    return answer;
}

void upowerDevice(QDBusConnection& bus, const QString& path, const QString& member, const QVariantList& args) {
    // PropertiesChanged goes out on the standard properties interface at the given path; any other
    // member, such as DeviceAdded or DeviceRemoved, goes out on the UPower interface.
    auto signal = QDBusMessage::createSignal(path, member == "PropertiesChanged" ? QStringLiteral("org.freedesktop.DBus.Properties")
                                                                                 : QStringLiteral("org.freedesktop.UPower"),
                                             member);
    signal.setArguments(args);
    bus.send(signal);
}

void upowerChanged(QDBusConnection& bus, const QVariantMap& changed, const QStringList& invalidated = {}) {
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/UPower"),
                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"));
    // The PropertiesChanged arguments are the interface whose properties changed, the map of new
    // values and the names invalidated without a value.
    signal << QStringLiteral("org.freedesktop.UPower") << changed << invalidated;
    bus.send(signal);
}

class PowerDbus : public PrivateBusTest {};

TEST_F(PowerDbus, SleepIsHeldBackUntilTheWillSleepCallbackReturns) {
    auto fakeBus = connect("logind");
    FakeLogind logind(fakeBus);
    LogindSleepWakeNotifier notifier(connect("client"));
    // isListening is true right away; the inhibitor comes later, once Inhibit has been answered.
    ASSERT_TRUE(notifier.isListening());
    ASSERT_TRUE(pumpUntil([&] { return notifier.holdsInhibitor(); }));
    ASSERT_EQ(logind.calls.size(), 1u);
    // The adapter asks for a sleep inhibitor in delay mode.
    EXPECT_EQ(logind.calls[0].value(0).toString(), "sleep");
    EXPECT_EQ(logind.calls[0].value(3).toString(), "delay");
    EXPECT_TRUE(logind.latestHeld());

    int sleeps = 0, wakes = 0;
    bool heldDuringCallback = false;
    // s1 and s2 are kept in named locals so that they live until the test ends.
    auto s1 = notifier.onWillSleep([&] {
        ++sleeps;
        // Recorded inside the callback: the inhibitor must still be held while the will-sleep work
        // runs.
        heldDuringCallback = logind.latestHeld();
    });
    auto s2 = notifier.onDidWake([&] { ++wakes; });

    logind.prepareForSleep(true);
    ASSERT_TRUE(pumpUntil([&] { return sleeps == 1; }));
    EXPECT_TRUE(heldDuringCallback);
    EXPECT_FALSE(notifier.holdsInhibitor());
    EXPECT_FALSE(logind.latestHeld()); // released: the machine may sleep now

    logind.prepareForSleep(false);
    ASSERT_TRUE(pumpUntil([&] { return wakes == 1 && notifier.holdsInhibitor(); }));
    // The wake makes the adapter call Inhibit a second time; latestHeld now polls the new pipe.
    EXPECT_EQ(logind.calls.size(), 2u); // taken again for the next sleep
    EXPECT_TRUE(logind.latestHeld());
}

TEST_F(PowerDbus, OnBatteryChangesBecomePowerSourceEvents) {
    auto fakeBus = connect("upower");
    // Owning UPower's name is all the availability check needs; the signals come from this same
    // connection.
    ASSERT_TRUE(fakeBus.registerService(QStringLiteral("org.freedesktop.UPower")));
    auto client = connect("client");
    EXPECT_EQ(upowerAvailable(client), true);
    UPowerPowerSourceNotifier notifier(client);
    PowerSourceService service(notifier);
    auto events = service.makeEventStream();
    ASSERT_TRUE(service.isListening());
    pumpFor(100); // let the match rule reach the bus

    upowerChanged(fakeBus, {{QStringLiteral("OnBattery"), true}});
    upowerChanged(fakeBus, {{QStringLiteral("LidIsClosed"), true}}); // not a power-source change
    // Invalidating OnBattery without a value still counts as a change.
    upowerChanged(fakeBus, {}, {QStringLiteral("OnBattery")});
    int got = 0;
    // Events are drained inside the pump so the count grows as they arrive; the result is checked
    // below rather than asserted here.
    pumpUntil([&] {
        while (events.tryNext()) ++got;
        return got >= 2;
    });
    // A further 100 ms catches any extra event, such as one from LidIsClosed, before the count is
    // checked.
    pumpFor(100);
    while (events.tryNext()) ++got;
    // OnBattery set and OnBattery invalidated: two events.
    EXPECT_EQ(got, 2);
}

// Every change UPower reports of its devices is an event: a battery's
// charge or state, an adapter, a device added or removed.
TEST_F(PowerDbus, DeviceChangesBecomePowerSourceEvents) {
    auto fakeBus = connect("upower");
    ASSERT_TRUE(fakeBus.registerService(QStringLiteral("org.freedesktop.UPower")));
    auto client = connect("client");
    UPowerPowerSourceNotifier notifier(client);
    int got = 0;
    // subscribe returns a handle that converts to true when the subscription succeeded.
    auto s = notifier.subscribe([&] { ++got; });
    ASSERT_TRUE(s);
    // The backend is chosen asynchronously and becomes upower once the availability check finds
    // the name.
    ASSERT_TRUE(pumpUntil([&] { return notifier.backend() == UPowerPowerSourceNotifier::Backend::upower; }));
    pumpFor(100);

    const QString battery = QStringLiteral("/org/freedesktop/UPower/devices/battery_BAT1");
    const QVariantMap percentage{{QStringLiteral("Percentage"), 54.0}};
    upowerDevice(fakeBus, battery, "PropertiesChanged",
                 {QStringLiteral("org.freedesktop.UPower.Device"), percentage, QStringList()});
    upowerDevice(fakeBus, QStringLiteral("/org/freedesktop/UPower/devices/line_power_AC"), "PropertiesChanged",
                 {QStringLiteral("org.freedesktop.UPower.Device"), QVariantMap{{QStringLiteral("Online"), false}},
                  QStringList()});
    upowerDevice(fakeBus, QStringLiteral("/org/freedesktop/UPower"), "DeviceAdded",
                 {QVariant::fromValue(QDBusObjectPath(battery))});
    upowerDevice(fakeBus, QStringLiteral("/org/freedesktop/UPower"), "DeviceRemoved",
                 {QVariant::fromValue(QDBusObjectPath(battery))});
    // Another interface on a device path is not a power-source change.
    upowerDevice(fakeBus, battery, "PropertiesChanged",
                 {QStringLiteral("org.example.Other"), percentage, QStringList()});
    pumpUntil([&] { return got >= 4; });
    pumpFor(100);
    // Percentage, Online, DeviceAdded and DeviceRemoved make four events; the other interface adds
    // none.
    EXPECT_EQ(got, 4);
}

// Without UPower on the bus the other notifier (the kernel's events) is used,
// its events arriving on this thread.
TEST_F(PowerDbus, WithoutUPowerTheFallbackNotifierIsUsed) {
    auto client = connect("client");
    FixturePowerSourceNotifier kernel;
    // kernel is the notifier to use when UPower is not on the bus.
    UPowerPowerSourceNotifier notifier(client, &kernel);
    int got = 0;
    auto s = notifier.subscribe([&] { ++got; });
    ASSERT_TRUE(s);
    ASSERT_TRUE(pumpUntil([&] { return notifier.backend() == UPowerPowerSourceNotifier::Backend::fallback; }));
    // One subscription through the adapter gives exactly one subscription on the fallback.
    EXPECT_EQ(kernel.subscriberCount(), 1u);
    // join waits for notify to return, so the check below sees the state right after the fallback
    // fired.
    std::thread([&] { kernel.notify(); }).join();
    EXPECT_EQ(got, 0); // delivered through the event loop
    ASSERT_TRUE(pumpUntil([&] { return got == 1; }));

    // A dead bus goes straight to the fallback.
    FixturePowerSourceNotifier kernel2;
    UPowerPowerSourceNotifier offline(QDBusConnection(QStringLiteral("never-connected")), &kernel2);
    EXPECT_TRUE(offline.subscribe([] {}));
    // Checked straight after subscribe, without pumping the event loop.
    EXPECT_EQ(offline.backend(), UPowerPowerSourceNotifier::Backend::fallback);
}

TEST_F(PowerDbus, ABusThatDisappearsLeavesQuietAdaptersNotACrash) {
    auto fakeBus = connect("services");
    ASSERT_TRUE(fakeBus.registerService(QStringLiteral("org.freedesktop.UPower")));
    // One connection owns UPower's name and serves logind, so shutting the bus down takes both
    // away.
    FakeLogind logind(fakeBus);
    auto client = connect("client");
    LogindSleepWakeNotifier sleepWake(client);
    UPowerPowerSourceNotifier upower(client);
    PowerSourceService service(upower);
    auto events = service.makeEventStream();
    int callbacks = 0;
    auto s = sleepWake.onWillSleep([&] { ++callbacks; });
    ASSERT_TRUE(pumpUntil([&] { return sleepWake.holdsInhibitor(); }));

    // Shuts the private bus down under every open connection.
    bus_.shutDown();
    ASSERT_TRUE(pumpUntil([&] { return !client.isConnected(); }));
    logind.prepareForSleep(true); // sent into nothing
    pumpFor(100);
    // The will-sleep callback never runs, and no power-source event is queued.
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(events.tryNext());
    // The availability check on a dead connection still answers, with false.
    EXPECT_EQ(upowerAvailable(client), false);

    // Adapters made on a dead connection start quiet.
    LogindSleepWakeNotifier late(client);
    EXPECT_FALSE(late.isListening());
    EXPECT_FALSE(late.holdsInhibitor());
    UPowerPowerSourceNotifier lateUpower(client);
    // With no fallback notifier, subscribing on a dead connection fails.
    EXPECT_FALSE(lateUpower.subscribe([] {}));
}

// A plain TEST, so it creates the application and the bus itself and disconnects its one
// connection by name at the end, which PrivateBusTest's TearDown would otherwise do.
TEST(PowerDbusOffline, NoServicesOnTheBusMeansNoInhibitorAndNoEvents) {
    ensureApp();
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "dbus-run-session is not available";
    auto client = bus.connect(QStringLiteral("offline-client"));
    EXPECT_EQ(upowerAvailable(client), false);
    LogindSleepWakeNotifier notifier(client);
    // 300 ms gives the Inhibit call time to fail before the test checks for an inhibitor.
    pumpFor(300);
    EXPECT_FALSE(notifier.holdsInhibitor()); // logind is not there to grant one
    QDBusConnection::disconnectFromBus(QStringLiteral("offline-client"));
}

} // namespace
