// The StatusNotifierItem and its menu on a private bus, with the panel's
// watcher as a stand-in that comes, goes and comes back.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include "desktop/platform/DbusTestSupport.h"
#include "desktop/platform/StatusNotifierItem.h"
#include "desktop/trayhost/FakeWatcher.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Tests here get named connections to the fixture's private bus through connect, and turn its
// event loop with pumpUntil and pumpFor.
class ItemOnBus : public PrivateBusTest {};

// Sends one com.canonical.dbusmenu call to the /MenuBar object of service and returns whatever
// came back: the answer, or an error message that callers check through type().
QDBusMessage menuCall(const QDBusConnection& bus, const QString& service, const QString& member,
                      const QVariantList& args) {
    auto call = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                               member);
    call.setArguments(args);
    // The item answers on this thread: wait by turning the event loop.
    QDBusPendingCall pending = bus.asyncCall(call, 3000);
    // The 4000 ms wait outlasts the call's own 3000 ms timeout, so by the time it returns the
    // pending call has finished one way or the other.
    pumpUntil([&] { return pending.isFinished(); }, 4000);
    return pending.reply();
}

} // namespace

// The item starts before any watcher exists, registers once a watcher appears, loses its
// registration when that watcher goes, and registers again with the next one.
TEST_F(ItemOnBus, RegistersWithAWatcherThatComesLaterAndAgainWhenThePanelRestarts) {
    auto panelBus = connect(QStringLiteral("panel"));
    StatusNotifierItem item(connect(QStringLiteral("item")), QStringLiteral("vantorel"), QStringLiteral("Vantorel"));
    std::vector<bool> answers;
    // Each answer records one registration attempt and whether it succeeded, so the first entry
    // shows what start() got when no watcher was there.
    QObject::connect(&item, &StatusNotifierItem::registrationAnswered, [&](bool r) { answers.push_back(r); });
    item.start();
    // Waiting for the first answer keeps the check below from racing the attempt that start()
    // began.
    ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
    EXPECT_FALSE(item.isRegistered()) << "no watcher yet";

    auto watcher = std::make_unique<FakeWatcher>(panelBus);
    ASSERT_TRUE(pumpUntil([&] { return item.isRegistered(); }));
    // Comparing the whole list also proves that the item registered exactly once.
    ASSERT_EQ(watcher->items, QStringList{item.serviceName()});

    // The panel restarts: the item is unregistered, then taken by the new watcher.
    watcher.reset();
    // Destroying the watcher gives up its bus name; the item has to notice that on its own.
    ASSERT_TRUE(pumpUntil([&] { return !item.isRegistered(); }));
    watcher = std::make_unique<FakeWatcher>(panelBus);
    ASSERT_TRUE(pumpUntil([&] { return item.isRegistered(); }));
    // The new watcher starts with an empty list, so one entry here means a fresh registration.
    EXPECT_EQ(watcher->items, QStringList{item.serviceName()});
}

TEST_F(ItemOnBus, TheMenuListsTheLinesAndAClickRunsOnlyItsOwn) {
    auto host = connect(QStringLiteral("host"));
    StatusNotifierItem item(connect(QStringLiteral("item")), QStringLiteral("vantorel"), QStringLiteral("Vantorel"));
    std::vector<QString> ran;
    // The lines get ids 1, 2 and 3 in order, which the property query and the click below rely on;
    // an empty label with no action is expected to come out as a separator.
    item.setMenu({{QStringLiteral("Settings…"), [&] { ran.push_back(QStringLiteral("settings")); }},
                  {QString(), {}},
                  {QStringLiteral("Quit"), [&] { ran.push_back(QStringLiteral("quit")); }}});
    item.start();
    // Checked right after start(), before the event loop turns: the item's name is expected to be
    // on the bus already.
    ASSERT_TRUE(item.isOnBus());

    // GetLayout from the root (id 0) with depth -1, which asks for the whole tree, and an empty
    // property list.
    const QDBusMessage layout = menuCall(host, item.serviceName(), QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    // A revision (u) and the root node: its id, its properties and its children as variants.
    EXPECT_EQ(layout.signature(), QStringLiteral("u(ia{sv}av)"));
    const QDBusMessage props =
        menuCall(host, item.serviceName(), QStringLiteral("GetGroupProperties"),
                 {QVariant::fromValue(QList<int>{1, 2, 3}), QStringList()});
    ASSERT_EQ(props.type(), QDBusMessage::ReplyMessage) << props.errorMessage().toStdString();
    // The reply's first argument is an a(ia{sv}), read by hand one (id, properties) pair at a
    // time.
    const auto arg = qvariant_cast<QDBusArgument>(props.arguments().value(0));
    QStringList seen;
    arg.beginArray();
    while (!arg.atEnd()) {
        int id = 0;
        QVariantMap map;
        arg.beginStructure();
        arg >> id >> map;
        arg.endStructure();
        // A separator has type "separator" in place of a label, so it is recorded as "—".
        seen << (map.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                     ? QStringLiteral("—")
                     : map.value(QStringLiteral("label")).toString());
    }
    arg.endArray();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Settings…"), QStringLiteral("—"), QStringLiteral("Quit")}));

    // A click on the third line quits; other events and unknown items do nothing.
    const QVariant noData = QVariant::fromValue(QDBusVariant(QString()));
    // A hover on the Quit line and a click on id 9, which no line has, must run nothing; their
    // replies are not checked.
    menuCall(host, item.serviceName(), QStringLiteral("Event"), {3, QStringLiteral("hovered"), noData, 0u});
    menuCall(host, item.serviceName(), QStringLiteral("Event"), {9, QStringLiteral("clicked"), noData, 0u});
    const QDBusMessage click =
        menuCall(host, item.serviceName(), QStringLiteral("Event"), {3, QStringLiteral("clicked"), noData, 0u});
    ASSERT_EQ(click.type(), QDBusMessage::ReplyMessage) << click.errorMessage().toStdString();
    // Once the first action has run, another 100 ms of events gives any stray or repeated action
    // time to show up before the list is compared.
    ASSERT_TRUE(pumpUntil([&] { return !ran.empty(); }));
    pumpFor(100);
    EXPECT_EQ(ran, std::vector<QString>{QStringLiteral("quit")});
}

// A 4 × 2 picture comes out as a 4 × 4 square, with one transparent row above it and one below;
// each pixel takes four bytes.
TEST(ItemPicture, IsASquareOfNetworkOrderArgbWithThePictureCentred) {
    QImage wide(4, 2, QImage::Format_ARGB32);
    wide.fill(QColor(0x11, 0x22, 0x33, 0xff));
    const QImage square = StatusNotifierItem::squared(wide);
    ASSERT_EQ(square.size(), QSize(4, 4));
    const QByteArray bytes = StatusNotifierItem::networkOrderPixels(square);
    // 16 pixels at 4 bytes each is 64 bytes.
    ASSERT_EQ(bytes.size(), 4 * 4 * 4);
    // Row 0 is padding (transparent); rows 1 and 2 hold the picture.
    EXPECT_EQ(static_cast<uchar>(bytes[0]), 0);
    // Row 1 begins after row 0's 4 pixels × 4 bytes, at byte 16.
    const int row1 = 4 * 4;
    EXPECT_EQ(static_cast<uchar>(bytes[row1 + 0]), 0xff); // alpha first
    EXPECT_EQ(static_cast<uchar>(bytes[row1 + 1]), 0x11);
    EXPECT_EQ(static_cast<uchar>(bytes[row1 + 2]), 0x22);
    EXPECT_EQ(static_cast<uchar>(bytes[row1 + 3]), 0x33);
    // Row 3 begins at 3 × 4 × 4 = byte 48.
    EXPECT_EQ(static_cast<uchar>(bytes[3 * 4 * 4]), 0) << "row 3 is padding";
}
