/*
 * Puts the program's tray icon on the session bus as an org.kde.StatusNotifierItem and keeps it
 * registered with whichever StatusNotifierWatcher holds that name. The nested Object answers the
 * host's property reads and its click, menu and scroll calls, reading the outer item's id, title,
 * tool tip and icon each time it is asked. start() exports Object and the dbusmenu exporter, takes
 * a per-process service name, then watches the watcher's name and asks once whether it is already
 * owned. Each registration call carries an attempt number, so an answer that arrives after a newer
 * attempt, or after the watcher left, is dropped. Setters change the stored state and send a bare
 * New* signal, so the host then reads the property again.
 */
#include "desktop/platform/StatusNotifierItem.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPainter>

#include <unistd.h>

#include "core/support/Log.h"
#include "desktop/platform/DbusMenuExporter.h"

namespace vantorel::sni {

// (iiay): one picture, ARGB32 in network byte order.
struct Pixmap {
    // The field order here must match the (iiay) signature written and read by the operators
    // below.
    int width = 0;
    int height = 0;
    QByteArray bytes;
};

// (sa(iiay)ss): icon name, pictures, title, text.
struct ToolTip {
    QString iconName;
    QList<Pixmap> pixmaps;
    QString title;
    QString text;
};

} // namespace vantorel::sni

// Lets QVariant carry these structs so they can be registered with QtDBus and sent as property
// values.
Q_DECLARE_METATYPE(vantorel::sni::Pixmap)
Q_DECLARE_METATYPE(vantorel::sni::ToolTip)

namespace vantorel::sni {

// Writes one struct in the order width, height, bytes. Swapping two fields would change the wire
// signature the host expects.
QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.bytes;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.bytes;
    arg.endStructure();
    return arg;
}

// Same field order as the (sa(iiay)ss) tool tip: the nested pixmap list is written through the
// Pixmap operator above.
QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& t) {
    arg.beginStructure();
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& t) {
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

} // namespace vantorel::sni

namespace vantorel {

namespace {

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Registers the D-Bus types on the first call only: the function-local static is initialised once,
// also when two threads race. Without this, QVariant::fromValue of these types could not be
// marshalled into replies.
void registerItemTypes() {
    static const bool once = [] {
        qDBusRegisterMetaType<sni::Pixmap>();
        qDBusRegisterMetaType<QList<sni::Pixmap>>();
        qDBusRegisterMetaType<sni::ToolTip>();
        return true;
    }();
    (void)once;
}

// The coordinates are the first two call arguments; a missing argument reads as 0. For example,
// (120, 8) gives that point, while (0, 0) from a host that knows no position gives nullopt.
std::optional<QPoint> hostPoint(const QList<QVariant>& args) {
    const QPoint p(args.value(0).toInt(), args.value(1).toInt());
    // Hosts that know no position send 0, 0.
    if (p.isNull()) return std::nullopt;
    return p;
}

} // namespace

// The item's object on the bus: its properties and the host's calls.
class StatusNotifierItem::Object final : public QDBusVirtualObject {
public:
    explicit Object(StatusNotifierItem& item) : item_(item) {}

    // Returns an invalid QVariant for any name not listed, and handleMessage turns that into a "no
    // such property" error. Names the item never fills still give typed empty values, so hosts see
    // the declared signature.
    QVariant property(const QString& name) const {
        if (name == QLatin1String("Category")) return QStringLiteral("Hardware");
        if (name == QLatin1String("Id")) return item_.id_;
        if (name == QLatin1String("Title")) return item_.title_;
        if (name == QLatin1String("Status")) return QStringLiteral("Active");
        if (name == QLatin1String("WindowId")) return 0;
        if (name == QLatin1String("ItemIsMenu")) return false;
        if (name == QLatin1String("Menu")) return QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(menuPath)));
        if (name == QLatin1String("IconPixmap")) return QVariant::fromValue(pixmaps());
        if (name == QLatin1String("ToolTip"))
            return QVariant::fromValue(sni::ToolTip{QString(), {}, item_.toolTip_, QString()});
        for (const char* empty : {"IconName", "IconThemePath", "OverlayIconName", "AttentionIconName",
                                  "AttentionMovieName"})
            if (name == QLatin1String(empty)) return QString();
        for (const char* none : {"OverlayIconPixmap", "AttentionIconPixmap"})
            if (name == QLatin1String(none)) return QVariant::fromValue(QList<sni::Pixmap>());
        return {};
    }

    // A null icon gives no pictures at all rather than a 0×0 entry.
    QList<sni::Pixmap> pixmaps() const {
        if (item_.icon_.isNull()) return {};
        return {sni::Pixmap{item_.icon_.width(), item_.icon_.height(), networkOrderPixels(item_.icon_)}};
    }

    // Describes the interface for introspection whatever path is asked. Its property list matches
    // the names property() answers and the GetAll list below.
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierItem\">"
            "<property name=\"Category\" type=\"s\" access=\"read\"/>"
            "<property name=\"Id\" type=\"s\" access=\"read\"/>"
            "<property name=\"Title\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
            "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
            "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
            "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
            "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
            "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
            "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
            "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
            "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
            "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewAttentionIcon\"/>"
            "<signal name=\"NewOverlayIcon\"/><signal name=\"NewToolTip\"/>"
            "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
            "</interface>");
    }

    // Answers the Properties interface first, then the item's own methods. A false return leaves
    // the message unhandled, for example Properties.Set or any unknown member.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> args = message.arguments();
        const QString member = message.member();
        if (message.interface() == kItemProperties) {
            // Properties calls name the interface in their first argument; only the item's own
            // interface is served.
            if (args.value(0).toString() != kItemInterface) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such interface")));
                return true;
            }
            if (member == QLatin1String("Get")) {
                const QVariant value = property(args.value(1).toString());
                if (!value.isValid()) {
                    connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
                    return true;
                }
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
                return true;
            }
            if (member == QLatin1String("GetAll")) {
                // Collects every declared property; each name here has a branch in property(), so
                // no value in the map is invalid.
                QVariantMap all;
                for (const char* name :
                     {"Category", "Id", "Title", "Status", "WindowId", "IconThemePath", "Menu", "ItemIsMenu",
                      "IconName", "IconPixmap", "OverlayIconName", "OverlayIconPixmap", "AttentionIconName",
                      "AttentionIconPixmap", "AttentionMovieName", "ToolTip"})
                    all.insert(QString::fromLatin1(name), property(QString::fromLatin1(name)));
                connection.send(message.createReply(all));
                return true;
            }
            return false;
        }
        // A call with no interface is taken as meant for the item.
        if (!message.interface().isEmpty() && message.interface() != kItemInterface) return false;
        if (member == QLatin1String("Activate") || member == QLatin1String("SecondaryActivate")) {
            // The reply goes out before the signal is emitted, so a slot that takes long does not
            // delay the host's call.
            connection.send(message.createReply());
            Q_EMIT item_.activated(hostPoint(args));
            return true;
        }
        if (member == QLatin1String("ContextMenu")) {
            connection.send(message.createReply());
            Q_EMIT item_.contextMenuRequested(hostPoint(args));
            return true;
        }
        // Scroll is acknowledged and otherwise ignored.
        if (member == QLatin1String("Scroll")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    StatusNotifierItem& item_;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString id, QString title, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), id_(std::move(id)), title_(std::move(title)), toolTip_(title_) {
    registerItemTypes();
    // A per-process counter keeps names apart when one process makes several items. With pid 4242,
    // the first item is org.kde.StatusNotifierItem-4242-1 and the second ends in -2.
    static int count = 0;
    serviceName_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++count);
}

// Takes the object and name off the bus before the member unique_ptrs destroy Object, so the bus
// never points at a freed object. Nothing is undone if start() never got onto the bus.
StatusNotifierItem::~StatusNotifierItem() {
    if (!onBus_) return;
    bus_.unregisterObject(QString::fromLatin1(itemPath));
    bus_.unregisterService(serviceName_);
}

void StatusNotifierItem::start() {
    if (started_) return;
    // Set before the bus check, so a second call is a no-op even when the bus was dead the first
    // time.
    started_ = true;
    if (!bus_.isConnected()) return;
    object_ = std::make_unique<Object>(*this);
    menu_ = std::make_unique<DbusMenuExporter>(bus_, QString::fromLatin1(menuPath));
    // Entries given by setMenu() before start() are pushed into the new exporter here.
    menu_->setEntries(menuEntries_);
    onBus_ = bus_.registerVirtualObject(QString::fromLatin1(itemPath), object_.get(), QDBusConnection::SingleNode);
    // On this path no watcher is followed, so start() gives no registrationAnswered at all.
    if (!onBus_) {
        logger("TrayItem")->warn("cannot put the tray item on the session bus");
        return;
    }
    // The well-known name is for hosts that look items up by name; the
    // registration below names it too.
    bus_.registerService(serviceName_);

    auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty new owner means the watcher left, for example when the panel exits; any
                // new owner, such as a restarted panel, triggers a fresh registration.
                if (owner.isEmpty()) watcherGone();
                else watcherAppeared();
            });
    // Whether a watcher is there now; later ones are seen by the watch above.
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                               QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QString::fromLatin1(watcherService);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<bool> reply = *w;
        // The registered_ test skips a second registration when the owner-change watch already
        // registered the item before this answer came back. A failed query counts as no watcher,
        // and the "not registered" answer is still emitted.
        if (!reply.isError() && reply.value() && !registered_) watcherAppeared();
        else if (!registered_) setRegistered(false);
    });
}

void StatusNotifierItem::watcherAppeared() {
    // Each call takes a new attempt number; the reply handler compares it with attempt_ so that
    // only the latest attempt's answer counts.
    const int attempt = ++attempt_;
    auto call = QDBusMessage::createMethodCall(QString::fromLatin1(watcherService),
                                               QStringLiteral("/StatusNotifierWatcher"), kWatcherInterface,
                                               QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // A 5000 ms timeout: a host that never answers ends as an error reply and so as "not
    // registered".
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (attempt != attempt_) return;
        QDBusPendingReply<> reply = *w;
        if (reply.isError()) {
            logger("TrayItem")->warn("the tray host refused the item: {}", reply.error().message().toStdString());
            setRegistered(false);
            return;
        }
        logger("TrayItem")->info("tray item registered with the StatusNotifierWatcher");
        setRegistered(true);
    });
}

// Bumping attempt_ makes any registration still in flight be ignored when its reply arrives.
void StatusNotifierItem::watcherGone() {
    ++attempt_;
    if (registered_) logger("TrayItem")->info("the StatusNotifierWatcher went away");
    setRegistered(false);
}

// Emits also when the value did not change, so every answer reaches listeners.
void StatusNotifierItem::setRegistered(bool registered) {
    registered_ = registered;
    Q_EMIT registrationAnswered(registered);
}

void StatusNotifierItem::setIcon(const QImage& image) {
    // Compares the squared picture, so an identical image sent again neither changes icon_ nor
    // signals the host.
    const QImage next = squared(image);
    if (next == icon_) return;
    icon_ = next;
    emitSignal("NewIcon");
}

void StatusNotifierItem::setToolTip(const QString& title) {
    if (title == toolTip_) return;
    toolTip_ = title;
    emitSignal("NewToolTip");
}

// Kept even before start(), which hands the stored list to the exporter it creates.
void StatusNotifierItem::setMenu(std::vector<MenuEntry> entries) {
    menuEntries_ = std::move(entries);
    if (menu_) menu_->setEntries(menuEntries_);
}

// The signal has no arguments; hosts react by reading the property again. Nothing is sent before
// the object is on the bus.
void StatusNotifierItem::emitSignal(const char* name) {
    if (!onBus_) return;
    bus_.send(QDBusMessage::createSignal(QString::fromLatin1(itemPath), kItemInterface, QString::fromLatin1(name)));
}

// Centres the picture on a transparent square as large as its longer side. For 16×24, side is 24
// and the image is drawn at (4, 0). For 15×24 the x offset is 9/2 = 4, which leaves the extra
// column on the right.
QImage StatusNotifierItem::squared(const QImage& image) {
    if (image.isNull()) return {};
    const int side = std::max(image.width(), image.height());
    QImage square(side, side, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    QImage plain = image;
    // With a pixel ratio of 1, QPainter draws the image at its pixel size; a high-DPI image would
    // otherwise be drawn at its smaller logical size and leave empty margins.
    plain.setDevicePixelRatio(1);
    painter.drawImage(QPoint((side - image.width()) / 2, (side - image.height()) / 2), plain);
    return square;
}

// Writes each pixel, rows top to bottom, as alpha, red, green, blue bytes, whatever the host's
// endianness. The pixel 0x80FF0000 gives 80 FF 00 00, and a 24×24 icon gives 2304 bytes.
QByteArray StatusNotifierItem::networkOrderPixels(const QImage& square) {
    const QImage argb = square.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    bytes.reserve(argb.width() * argb.height() * 4);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = line[x];
            bytes.append(static_cast<char>(qAlpha(p)));
            bytes.append(static_cast<char>(qRed(p)));
            bytes.append(static_cast<char>(qGreen(p)));
            bytes.append(static_cast<char>(qBlue(p)));
        }
    }
    return bytes;
}

} // namespace vantorel
