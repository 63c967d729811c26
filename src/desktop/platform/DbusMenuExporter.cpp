/*
 * Serves a flat menu over D-Bus as a virtual object speaking com.canonical.dbusmenu, answering
 * each properties call and menu method by hand in handleMessage. Item ids are positions: 0 is the
 * root and 1 to n are entries_ in order. setEntries replaces the list, bumps revision_ and emits
 * LayoutUpdated, after which an old id may name a different entry. Clicks reach activate, which
 * defers the entry's action to the event loop. Layout and ItemProperties, with their stream
 * operators, marshal the layout tree and property groups; the constructor registers them before
 * any message arrives.
 */
#include "desktop/platform/DbusMenuExporter.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QTimer>

#include "core/support/Log.h"

namespace vantorel::dbusmenu {

// One node of the layout: (ia{sv}av), its children as variants of nodes.
struct Layout {
    int id = 0;
    QVariantMap properties;
    // Written as an array of variants, each holding a nested Layout, as the av part of the
    // signature demands.
    QList<Layout> children;
};

// (ia{sv}): one item's properties.
struct ItemProperties {
    int id = 0;
    QVariantMap properties;
};

} // namespace vantorel::dbusmenu

Q_DECLARE_METATYPE(vantorel::dbusmenu::Layout)
Q_DECLARE_METATYPE(vantorel::dbusmenu::ItemProperties)

namespace vantorel::dbusmenu {

// Each child goes through QVariant::fromValue and QDBusVariant, which marshals it with this same
// operator through the registered metatype. The array's element type is given explicitly, so an
// empty child list still has signature av.
QDBusArgument& operator<<(QDBusArgument& arg, const Layout& layout) {
    arg.beginStructure();
    arg << layout.id << layout.properties;
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const Layout& child : layout.children) arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

// children is cleared first so a reused Layout does not keep old nodes; each variant is turned
// back into a Layout by a recursive qdbus_cast.
const QDBusArgument& operator>>(const QDBusArgument& arg, Layout& layout) {
    arg.beginStructure();
    arg >> layout.id >> layout.properties;
    arg.beginArray();
    layout.children.clear();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        layout.children.push_back(qdbus_cast<Layout>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ItemProperties& item) {
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ItemProperties& item) {
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

} // namespace vantorel::dbusmenu

namespace vantorel {

namespace {

using dbusmenu::ItemProperties;
using dbusmenu::Layout;

const QString kInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kMenuProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The function-local static makes the registration run once. QList<ItemProperties> is registered
// separately because GetGroupProperties replies with a(ia{sv}).
void registerMenuTypes() {
    static const bool once = [] {
        qDBusRegisterMetaType<Layout>();
        qDBusRegisterMetaType<ItemProperties>();
        qDBusRegisterMetaType<QList<ItemProperties>>();
        return true;
    }();
    (void)once;
}

QVariantMap itemProperties(const DbusMenuExporter::Entry& entry) {
    // An empty title marks a separator, which carries only its type.
    if (entry.title.isEmpty()) return {{QStringLiteral("type"), QStringLiteral("separator")}};
    return {{QStringLiteral("label"), entry.title},
            {QStringLiteral("enabled"), true},
            {QStringLiteral("visible"), true}};
}

QVariantMap rootProperties() { return {{QStringLiteral("children-display"), QStringLiteral("submenu")}}; }

QVariant menuProperty(const QString& name) {
    // Version is an unsigned int so it marshals as u, matching the introspection.
    if (name == QLatin1String("Version")) return QVariant::fromValue(3u);
    if (name == QLatin1String("TextDirection")) return QStringLiteral("ltr");
    if (name == QLatin1String("Status")) return QStringLiteral("normal");
    if (name == QLatin1String("IconThemePath")) return QStringList();
    // An unknown name gives an invalid QVariant, which the callers turn into an InvalidArgs error.
    return {};
}

// Only the asked properties, or all when none are named.
QVariantMap only(QVariantMap properties, const QStringList& names) {
    // Names that an item lacks are simply absent from the result. For example, asking for label
    // and icon-name on an item gives only its label.
    if (names.isEmpty()) return properties;
    for (auto it = properties.begin(); it != properties.end();) {
        if (names.contains(it.key())) ++it;
        else it = properties.erase(it);
    }
    return properties;
}

} // namespace

DbusMenuExporter::DbusMenuExporter(QDBusConnection bus, QString path) : bus_(std::move(bus)), path_(std::move(path)) {
    registerMenuTypes();
    // When the bus is not connected or registration fails, exported_ stays false: entries are
    // still stored but no signal is sent, and the destructor does not unregister. SingleNode
    // exports this exact path only.
    exported_ = bus_.isConnected() && bus_.registerVirtualObject(path_, this, QDBusConnection::SingleNode);
}

DbusMenuExporter::~DbusMenuExporter() {
    if (exported_) bus_.unregisterObject(path_);
}

void DbusMenuExporter::setEntries(std::vector<Entry> entries) {
    entries_ = std::move(entries);
    // The revision advances even when not exported, so GetLayout and the signal stay in step.
    ++revision_;
    if (!exported_) return;
    auto signal = QDBusMessage::createSignal(path_, kInterface, QStringLiteral("LayoutUpdated"));
    // The second argument 0 names the root as the node whose layout changed.
    signal << QVariant::fromValue(revision_) << 0;
    bus_.send(signal);
}

// Returns the same fragment whatever path is asked about.
QString DbusMenuExporter::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"com.canonical.dbusmenu\">"
        "<property name=\"Version\" type=\"u\" access=\"read\"/>"
        "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
        "<method name=\"GetLayout\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"as\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/>"
        "<arg type=\"(ia{sv}av)\" direction=\"out\"/></method>"
        "<method name=\"GetGroupProperties\"><arg type=\"ai\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
        "<arg type=\"a(ia{sv})\" direction=\"out\"/></method>"
        "<method name=\"GetProperty\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"v\" direction=\"out\"/></method>"
        "<method name=\"Event\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"v\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/></method>"
        "<method name=\"EventGroup\"><arg type=\"a(isvu)\" direction=\"in\"/><arg type=\"ai\" direction=\"out\"/>"
        "</method>"
        "<method name=\"AboutToShow\"><arg type=\"i\" direction=\"in\"/><arg type=\"b\" direction=\"out\"/></method>"
        "<method name=\"AboutToShowGroup\"><arg type=\"ai\" direction=\"in\"/><arg type=\"ai\" direction=\"out\"/>"
        "<arg type=\"ai\" direction=\"out\"/></method>"
        "<signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\"/><arg type=\"a(ias)\"/></signal>"
        "<signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>"
        "<signal name=\"ItemActivationRequested\"><arg type=\"i\"/><arg type=\"u\"/></signal>"
        "</interface>");
}

// Returns true when a reply or an error has been sent; false leaves the message unhandled by this
// object.
bool DbusMenuExporter::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QList<QVariant> args = message.arguments();
    const QString member = message.member();
    const int count = static_cast<int>(entries_.size());
    // Valid ids run from 0 to count: with three entries, ids 0 to 3.
    auto known = [count](int id) { return id >= 0 && id <= count; };
    auto propertiesOf = [this](int id) {
        // Only called with ids that known accepts, so id - 1 indexes within entries_.
        return id == 0 ? rootProperties() : itemProperties(entries_[static_cast<std::size_t>(id - 1)]);
    };
    auto invalid = [&](const QString& why) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs, why));
        // Returning true marks the message handled, since the error reply has already gone.
        return true;
    };

    if (message.interface() == kMenuProperties) {
        // Properties calls naming any other interface get an error, whatever their member.
        if (args.value(0).toString() != kInterface) return invalid(QStringLiteral("no such interface"));
        if (member == QLatin1String("Get")) {
            const QVariant value = menuProperty(args.value(1).toString());
            if (!value.isValid()) return invalid(QStringLiteral("no such property"));
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (member == QLatin1String("GetAll")) {
            QVariantMap all;
            for (const char* name : {"Version", "TextDirection", "Status", "IconThemePath"})
                all.insert(QString::fromLatin1(name), menuProperty(QString::fromLatin1(name)));
            connection.send(message.createReply(all));
            return true;
        }
        // Set and any other Properties member fall through as unhandled.
        return false;
    }
    // An empty interface is accepted, so a call that omits it still reaches the menu methods.
    if (!message.interface().isEmpty() && message.interface() != kInterface) return false;

    if (member == QLatin1String("GetLayout")) {
        const int parent = args.value(0).toInt();
        const int depth = args.value(1).toInt();
        const QStringList names = args.value(2).toStringList();
        if (!known(parent)) return invalid(QStringLiteral("no such item"));
        Layout layout{parent, only(propertiesOf(parent), names), {}};
        // Only the root has children. Depth 0 returns the bare node, and any other depth returns
        // one level of entries, each without children. Asking for parent 2 returns just item 2's
        // node.
        if (parent == 0 && depth != 0)
            for (int id = 1; id <= count; ++id) layout.children.push_back({id, only(propertiesOf(id), names), {}});
        connection.send(message.createReply(QVariantList{QVariant::fromValue(revision_), QVariant::fromValue(layout)}));
        return true;
    }
    if (member == QLatin1String("GetGroupProperties")) {
        QList<int> ids = qdbus_cast<QList<int>>(args.value(0));
        // An empty id list means every item, root included. Unknown ids in a given list are
        // skipped, with no error.
        if (ids.isEmpty())
            for (int id = 0; id <= count; ++id) ids.push_back(id);
        QList<ItemProperties> items;
        for (int id : ids)
            if (known(id)) items.push_back({id, only(propertiesOf(id), args.value(1).toStringList())});
        connection.send(message.createReply(QVariant::fromValue(items)));
        return true;
    }
    if (member == QLatin1String("GetProperty")) {
        const int id = args.value(0).toInt();
        if (!known(id)) return invalid(QStringLiteral("no such item"));
        const QVariant value = propertiesOf(id).value(args.value(1).toString());
        // A property the item lacks, such as label on a separator, gets an error.
        if (!value.isValid()) return invalid(QStringLiteral("no such property"));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
    if (member == QLatin1String("Event")) {
        const int id = args.value(0).toInt();
        // Any id is accepted here; activate ignores out-of-range ones. The reply is empty for
        // every event, not only clicks.
        if (args.value(1).toString() == QLatin1String("clicked")) activate(id);
        connection.send(message.createReply());
        return true;
    }
    if (member == QLatin1String("EventGroup")) {
        QList<int> unknown;
        // The a(isvu) argument is walked by hand. Unknown ids go back in the reply, and known ids
        // with events other than clicked are ignored.
        const auto events = qvariant_cast<QDBusArgument>(args.value(0));
        events.beginArray();
        while (!events.atEnd()) {
            int id = 0;
            QString event;
            QDBusVariant data;
            uint timestamp = 0;
            events.beginStructure();
            events >> id >> event >> data >> timestamp;
            events.endStructure();
            if (!known(id)) unknown.push_back(id);
            else if (event == QLatin1String("clicked")) activate(id);
        }
        events.endArray();
        connection.send(message.createReply(QVariant::fromValue(unknown)));
        return true;
    }
    if (member == QLatin1String("AboutToShow")) {
        // false tells the caller the layout needs no update before showing.
        connection.send(message.createReply(false));
        return true;
    }
    if (member == QLatin1String("AboutToShowGroup")) {
        connection.send(message.createReply(
            QVariantList{QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())}));
        return true;
    }
    return false;
}

void DbusMenuExporter::activate(int id) {
    // Bounds are checked again because Event passes any id through.
    if (id < 1 || id > static_cast<int>(entries_.size())) return;
    // After the reply has gone: an item may quit the program.
    QTimer::singleShot(0, [action = entries_[static_cast<std::size_t>(id - 1)].action] {
        if (action) action();
    });
    // The choice is logged even when the entry has no action.
    logger("TrayItem")->info("menu item {} chosen", id);
}

} // namespace vantorel
