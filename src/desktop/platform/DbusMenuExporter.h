#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <functional>
#include <vector>

namespace vantorel {

// A flat menu on the session bus as com.canonical.dbusmenu, the form tray
// hosts read a StatusNotifierItem's menu in. Items are numbered from 1 in
// their order; an item with an empty title is a separator. A "clicked" event
// runs the item's action on the main thread.
class DbusMenuExporter final : public QDBusVirtualObject {
public:
    struct Entry {
        QString title;
        std::function<void()> action;
    };

    DbusMenuExporter(QDBusConnection bus, QString path);
    ~DbusMenuExporter() override;

    bool isExported() const { return exported_; }
    // Replaces the items; hosts are told the layout changed.
    void setEntries(std::vector<Entry> entries);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void activate(int id);

    QDBusConnection bus_;
    QString path_;
    bool exported_ = false;
    unsigned revision_ = 1;
    std::vector<Entry> entries_;
};

} // namespace vantorel
