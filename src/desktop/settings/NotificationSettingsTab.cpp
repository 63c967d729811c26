/*
 * Builds the notifications tab: a hidden row that warns when notifications are blocked, a group of
 * two switches bound to stored flags, and, when the desktop's notification settings can be opened,
 * two links to them. Each switch writes its flag only when clicked, and follows the flag through a
 * subscription kept in subscriptions_. When a notification centre is given, its permission answer
 * comes back later through setSystemAllows, which shows the warning row and dims both switch rows
 * on a refusal.
 */
#include "desktop/platform/QtText.h"
#include "desktop/settings/NotificationSettingsTab.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/alerts/NotificationAuthorization.h"
#include "core/settings/AppSettings.h"
#include "core/text/Strings.h"
#include "core/viewmodel/SystemLinks.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSSettingRow.h"
#include "desktop/design/DSSettingsGroup.h"
#include "desktop/design/DSSwitch.h"
#include "desktop/settings/SettingsTabBody.h"

namespace vantorel {

namespace {

} // namespace

NotificationSettingsTab::NotificationSettingsTab(AppSettings& settings, Services services, QWidget* parent)
    : QWidget(parent), settings_(settings), services_(services) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SettingsTabBody;
    outer->addWidget(body);

    // Requires both a links service and the link being available. Both links hang on this, so
    // without it the warning row has no control.
    const bool canOpen = services_.links && services_.links->isAvailable(SystemLinks::Link::notificationSettings);
    QWidget* openControl = nullptr;
    if (canOpen) {
        openLink_ = new DSInlineLink(q(Strings::settingsOpen()));
        connect(openLink_, &QAbstractButton::clicked, this, [this] { openSystemNotifications(); });
        openControl = openLink_;
    }
    blocked_ = new DSSettingRow(q(Strings::settingsNotificationsBlocked()),
                                q(Strings::settingsNotificationsBlockedDetail()), openControl,
                                DSSettingRow::Tone::attention);
    blocked_->setVisible(false);
    body->addItem(blocked_);

    // Creates the switch into the given member, so the accessors can return it; the switch starts
    // at the stored value.
    auto bind = [this](StoredFlag& flag, DSSwitch*& control) {
        control = new DSSwitch(flag.get());
        // Only the user's click writes; the stored value drives the switch.
        connect(control, &QAbstractButton::clicked, this, [&flag](bool on) { flag.set(on); });
        subscriptions_.push_back(flag.subscribe([control](const bool& on) { control->setChecked(on); }));
        return control;
    };
    auto* group = new DSSettingsGroup(std::nullopt);
    notificationsRow_ = new DSSettingRow(q(Strings::settingsNotificationsEnabled()),
                                         q(Strings::settingsNotificationsEnabledDetail()),
                                         bind(settings_.notificationsEnabled, notificationsSwitch_));
    adapterRow_ = new DSSettingRow(q(Strings::settingsNotifyAdapterShort()),
                                   q(Strings::settingsNotifyAdapterShortDetail()),
                                   bind(settings_.notifyAdapterShort, adapterSwitch_));
    group->addRow(notificationsRow_);
    group->addRow(adapterRow_);
    body->addItem(group);

    if (canOpen) {
        settingsLink_ = new DSInlineLink(q(Strings::menuNotificationSettings()));
        connect(settingsLink_, &QAbstractButton::clicked, this, [this] { openSystemNotifications(); });
        // false: the link keeps its natural width at the leading edge.
        body->addItem(settingsLink_, false);
    }

    // The answer comes back later (over the session bus); the tab stays
    // usable meanwhile with switches enabled.
    if (services_.notifications) {
        // Guards the callback, so an answer arriving after the tab is deleted is dropped.
        QPointer<NotificationSettingsTab> self(this);
        NotificationAuthorization::isAllowed(*services_.notifications, [self](bool allowed) {
            if (self) self->setSystemAllows(allowed);
        });
    }
}

// Works both ways: a later allowed answer hides the warning row and enables the rows again. The
// stored flags are not touched.
void NotificationSettingsTab::setSystemAllows(bool allows) {
    systemAllows_ = allows;
    blocked_->setVisible(!allows);
    notificationsRow_->setRowEnabled(allows);
    adapterRow_->setRowEnabled(allows);
}

void NotificationSettingsTab::openSystemNotifications() {
    // Without a links service, this does nothing.
    if (services_.links) services_.links->open(SystemLinks::Link::notificationSettings);
}

} // namespace vantorel
