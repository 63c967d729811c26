#pragma once

#include <QWidget>

#include <vector>

#include "core/support/Observable.h"

namespace vantorel {

class AppSettings;
class DSInlineLink;
class DSSettingRow;
class DSSwitch;
class NotificationCenter;
class SystemLinks;

// The notification switches. When the notification centre says the program
// may not notify, a row on top says so and both switches are dimmed and
// inert, keeping their stored values. The permission is asked once, each
// time the tab is made; an answer that arrives after the tab went is dropped.
class NotificationSettingsTab final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        NotificationCenter* notifications = nullptr; // none: taken as allowed
        SystemLinks* links = nullptr;                // none: no link to the desktop's settings
    };

    NotificationSettingsTab(AppSettings& settings, Services services, QWidget* parent = nullptr);

    bool systemAllows() const { return systemAllows_; }

    DSSettingRow* blockedRow() const { return blocked_; }
    DSSettingRow* notificationsRow() const { return notificationsRow_; }
    DSSettingRow* adapterRow() const { return adapterRow_; }
    DSSwitch* notificationsSwitch() const { return notificationsSwitch_; }
    DSSwitch* adapterSwitch() const { return adapterSwitch_; }
    // Absent when the desktop has no notification settings to open.
    DSInlineLink* openLink() const { return openLink_; }
    DSInlineLink* settingsLink() const { return settingsLink_; }

private:
    void setSystemAllows(bool allows);
    void openSystemNotifications();

    AppSettings& settings_;
    Services services_;
    bool systemAllows_ = true;
    DSSettingRow* blocked_ = nullptr;
    DSSettingRow* notificationsRow_ = nullptr;
    DSSettingRow* adapterRow_ = nullptr;
    DSSwitch* notificationsSwitch_ = nullptr;
    DSSwitch* adapterSwitch_ = nullptr;
    DSInlineLink* openLink_ = nullptr;
    DSInlineLink* settingsLink_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

} // namespace vantorel
