/*
 * Checks the notification settings tab against a notification centre whose permission answer is
 * held back until the test calls answer(). The tab asks once, keeps its switches usable until the
 * answer arrives, then dims the switch rows and shows a blocked row only for a denied status.
 * Switches read and write the shared settings, and the two links go through the view model's
 * system links to the fixture's recording launcher.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "SettingsTestSupport.h"
#include "core/viewmodel/SystemLinks.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSSettingRow.h"
#include "desktop/design/DSSwitch.h"
#include "desktop/settings/NotificationSettingsTab.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;
using A = NotificationCenter::Authorization;

TEST(NotificationSettingsTabTest, OnlyADeniedPermissionBlocksTheSwitches) {
    struct Case {
        A status;
        bool allowed;
    };
    for (const auto& c : {Case{A::authorized, true}, Case{A::notDetermined, true}, Case{A::provisional, true},
                          Case{A::denied, false}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        SettingsFixture f;
        f.settings().notificationsEnabled.set(false); // stored values stay on show while blocked
        DeferredNotificationCenter center;
        center.status = c.status;
        NotificationSettingsTab tab(f.settings(), {&center, &f.viewModel().systemLinks()});
        tab.show();
        // Until the answer arrives the switches are usable and nothing is blocked.
        EXPECT_TRUE(tab.notificationsRow()->isEnabled());
        EXPECT_FALSE(tab.blockedRow()->isVisible());
        center.answer();
        EXPECT_EQ(center.asked, 1);
        EXPECT_EQ(tab.systemAllows(), c.allowed);
        EXPECT_EQ(tab.blockedRow()->isVisible(), !c.allowed);
        EXPECT_EQ(tab.notificationsRow()->isEnabled(), c.allowed);
        EXPECT_EQ(tab.adapterRow()->isEnabled(), c.allowed);
        // Notifications were stored off and show off; the adapter setting keeps its default of on,
        // even while dimmed.
        EXPECT_FALSE(tab.notificationsSwitch()->isChecked());
        EXPECT_TRUE(tab.adapterSwitch()->isChecked());

        // A dimmed switch takes no click; a usable one stores at once.
        tab.adapterSwitch()->click();
        // When allowed, the click turns the adapter setting off and writes false; when denied, it
        // stays true and nothing is written, so the preference reads as empty.
        EXPECT_EQ(f.settings().notifyAdapterShort.get(), !c.allowed);
        EXPECT_EQ(f.model->prefs.getBool("vantorel.notifyAdapterShort"),
                  c.allowed ? std::optional<bool>(false) : std::nullopt);
    }
}

TEST(NotificationSettingsTabTest, AnAnswerAfterTheTabWentIsDropped) {
    SettingsFixture f;
    DeferredNotificationCenter center;
    center.status = A::denied;
    // Built on the heap and deleted before the centre answers, which leaves its request pending.
    auto* tab = new NotificationSettingsTab(f.settings(), {&center, nullptr});
    delete tab;
    // Touching the rows of the gone tab would be a use after free, caught by the sanitizer.
    center.answer();
    // Answering empties the centre's pending list without reaching the deleted tab.
    EXPECT_TRUE(center.pending.empty());
}

TEST(NotificationSettingsTabTest, SwitchesFollowTheStoredSettings) {
    SettingsFixture f;
    // Empty options: no centre and no links.
    NotificationSettingsTab tab(f.settings(), {});
    EXPECT_TRUE(tab.systemAllows()) << "no centre: taken as allowed";
    tab.notificationsSwitch()->click();
    EXPECT_FALSE(f.settings().notificationsEnabled.get());
    EXPECT_EQ(f.model->prefs.getBool("vantorel.notificationsEnabled"), false);
    f.settings().notificationsEnabled.set(true);
    EXPECT_TRUE(tab.notificationsSwitch()->isChecked());
}

TEST(NotificationSettingsTabTest, BothLinksOpenTheDesktopsNotificationSettings) {
    SettingsFixture f;
    DeferredNotificationCenter center;
    center.status = A::denied;
    NotificationSettingsTab tab(f.settings(), {&center, &f.viewModel().systemLinks()});
    center.answer();
    ASSERT_NE(tab.openLink(), nullptr);
    ASSERT_NE(tab.settingsLink(), nullptr);
    tab.openLink()->click();
    tab.settingsLink()->click();
    // Both links launch the same command that opens the desktop's notification pane.
    const std::vector<std::string> pane{"/usr/bin/gnome-control-center", "notifications"};
    EXPECT_EQ(f.launcher.launched, (std::vector<std::vector<std::string>>{pane, pane}));
    EXPECT_TRUE(f.settings().notificationsEnabled.get()) << "a link changes no setting";

    // A desktop without such settings offers neither link; the blocked row stays.
    RecordingLauncher none;
    // Links built for a desktop name with no known notification pane, so no command is offered.
    SystemLinks links(none, {"sway"});
    NotificationSettingsTab bare(f.settings(), {&center, &links});
    // The centre answers denied again, this time for the second tab.
    center.answer();
    EXPECT_EQ(bare.openLink(), nullptr);
    EXPECT_EQ(bare.settingsLink(), nullptr);
    EXPECT_FALSE(bare.systemAllows());
}

} // namespace
} // namespace vantorel
