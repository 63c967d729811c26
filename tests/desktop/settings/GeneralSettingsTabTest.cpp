/*
 * Drives the general settings tab through its widgets and checks that each switch, link and label
 * reads and writes the shared settings, the optional services passed in a designated-initializer
 * options struct, and the journal's stored size. Each test builds a SettingsFixture for settings,
 * view model, preferences and a recording launcher, then builds a tab with only the services under
 * test. A missing service removes its row or leaves a plain fallback. Helpers give a throwaway
 * directory for autostart entries, an updater whose automatic flag is a plain field, and a lookup
 * of a message-box button by its text.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SettingsTestSupport.h"
#include "core/analytics/AnalyticsConsent.h"
#include "core/settings/LaunchAtLogin.h"
#include "core/settings/UpdateService.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSSettingRow.h"
#include "desktop/design/DSSwitch.h"
#include "desktop/settings/GeneralSettingsTab.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;
namespace fs = std::filesystem;

// Makes a unique directory under the system temp folder with mkdtemp, which fills the six X's of
// the pattern in place; the destructor removes it together with everything written inside.
struct TempDir {
    fs::path path;
    TempDir() {
        auto pattern = (fs::temp_directory_path() / "vantorel-general-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

struct FakeUpdater final : Updater {
    bool automatic = true;
    void checkForUpdates() override {}
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
};

// Finds a dialog button by its exact text, or returns null when none matches; callers then click
// it or ask its role.
QPushButton* button(QMessageBox& box, const QString& text) {
    for (auto* b : box.buttons())
        if (b->text() == text) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

TEST(GeneralSettingsTabTest, TheUpdateRowIsThereOnlyWithAnUpdateService) {
    SettingsFixture f;
    // No updates service in the options, so the tab builds no update row.
    GeneralSettingsTab without(f.settings(), f.viewModel(), {}, {});
    // Devices, launch, the privacy group, erasing and the footer.
    EXPECT_EQ(without.items().size(), 5u);
    EXPECT_EQ(without.updatesSwitch(), nullptr);

    FakeUpdater* updater = nullptr;
    // The factory lambda keeps a raw pointer to the fake it creates, so the test can reach it
    // after ownership moves into the service; the assert below stops the test before that pointer
    // is used if no service came back.
    auto updates = UpdateService::make({"https://updates.example.org/feed", "key"}, {},
                                       [&](const UpdateConfiguration&, UpdateWindowPresence&) {
                                           auto u = std::make_unique<FakeUpdater>();
                                           updater = u.get();
                                           return u;
                                       });
    ASSERT_NE(updates, nullptr);
    // Preset to off so the new switch has to read the updater's flag rather than show a default.
    updater->automatic = false;
    GeneralSettingsTab with(f.settings(), f.viewModel(), {}, {.updates = updates.get()});
    // Six items: the five counted above plus the update row.
    EXPECT_EQ(with.items().size(), 6u);
    ASSERT_NE(with.updatesSwitch(), nullptr);
    EXPECT_FALSE(with.updatesSwitch()->isChecked());
    with.updatesSwitch()->click();
    EXPECT_TRUE(updater->automatic) << "the updater's own flag is written";
}

TEST(GeneralSettingsTabTest, LaunchAtLoginEndsOnWhatTheAutostartEntrySays) {
    SettingsFixture f;
    TempDir home;
    // The autostart folder does not exist yet inside the fresh directory, so the first enabling
    // click has to produce the entry there.
    LaunchAtLogin item(home.path / "autostart", "/opt/Vantorel App/vantorel");
    {
        GeneralSettingsTab tab(f.settings(), f.viewModel(), {}, {.launchAtLogin = &item});
        EXPECT_FALSE(tab.launchSwitch()->isChecked());
        // Switching on makes the item report enabled, which the fresh tab in the next block must
        // pick up.
        tab.launchSwitch()->click();
        EXPECT_TRUE(tab.launchSwitch()->isChecked());
        EXPECT_TRUE(item.isEnabled());
    }
    {
        // A new tab reads the entry again.
        GeneralSettingsTab tab(f.settings(), f.viewModel(), {}, {.launchAtLogin = &item});
        EXPECT_TRUE(tab.launchSwitch()->isChecked());
        // Switching off removes the entry file rather than leaving a disabled one behind.
        tab.launchSwitch()->click();
        EXPECT_FALSE(tab.launchSwitch()->isChecked());
        EXPECT_FALSE(fs::exists(item.file()));
    }
    {
        // The entry cannot be written: the switch springs back to off.
        std::ofstream(home.path / "blocked") << "a file where the folder should be";
        LaunchAtLogin blocked(home.path / "blocked", "/usr/bin/vantorel");
        GeneralSettingsTab tab(f.settings(), f.viewModel(), {}, {.launchAtLogin = &blocked});
        tab.launchSwitch()->click();
        EXPECT_FALSE(tab.launchSwitch()->isChecked());
    }
}

TEST(GeneralSettingsTabTest, StatisticsGoThroughTheConsentWhenThereIsOne) {
    SettingsFixture f;
    std::vector<bool> crashStarts;
    // The third argument records each call, so the test can count crash-reporting starts and their
    // value; no second argument is given.
    AnalyticsConsent consent(f.settings(), nullptr, [&](bool on) { crashStarts.push_back(on); });
    GeneralSettingsTab tab(f.settings(), f.viewModel(), {}, {.analyticsConsent = &consent});
    // Analytics start on in a fresh fixture.
    EXPECT_TRUE(tab.analyticsSwitch()->isChecked());
    // Off, then on: the setting follows each click, and only the switch-on reaches the crash-start
    // callback, once with true.
    tab.analyticsSwitch()->click();
    EXPECT_FALSE(f.settings().analyticsEnabled.get());
    tab.analyticsSwitch()->click();
    EXPECT_TRUE(f.settings().analyticsEnabled.get());
    EXPECT_EQ(crashStarts, (std::vector<bool>{true})) << "turning on starts crash reporting again";

    // Without a consent the switch only stores the setting.
    GeneralSettingsTab plain(f.settings(), f.viewModel(), {}, {});
    // The setting is true after the last click, so this click turns it off and writes false to the
    // stored preference.
    plain.analyticsSwitch()->click();
    EXPECT_FALSE(f.settings().analyticsEnabled.get());
    EXPECT_EQ(f.model->prefs.getBool("vantorel.analyticsEnabled"), false);
    EXPECT_FALSE(tab.analyticsSwitch()->isChecked()) << "every switch follows the stored value";
    // The plain tab has no consent, so the callback still holds only the one earlier start.
    EXPECT_EQ(crashStarts.size(), 1u);
}

TEST(GeneralSettingsTabTest, RememberedDevicesIsASwitchRowOverTheSetting) {
    SettingsFixture f;
    GeneralSettingsTab tab(f.settings(), f.viewModel(), {}, {});
    // A switch like the rows beside it, named by its row.
    const auto* row = qobject_cast<DSSettingRow*>(tab.rememberedDevicesToggle()->parentWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(tab.rememberedDevicesToggle()->accessibleName(), "Show devices that are away");
    EXPECT_TRUE(tab.rememberedDevicesToggle()->isChecked());
    tab.rememberedDevicesToggle()->click();
    EXPECT_FALSE(f.settings().showsRememberedDevices.get());
    EXPECT_EQ(f.model->prefs.getBool("vantorel.showsRememberedDevices"), false);
    // Set directly, not through the switch, and the switch must still re-check.
    f.settings().showsRememberedDevices.set(true);
    EXPECT_TRUE(tab.rememberedDevicesToggle()->isChecked()) << "a change from anywhere moves the switch";
}

TEST(GeneralSettingsTabTest, TheEraseDetailNamesTheSizeInMegabytesOrGigabytes) {
    SettingsFixture f;
    GeneralSettingsTab tab(f.settings(), f.viewModel(), {}, {});
    // Read again on each call, so every change to the stored byte count shows in the label.
    const auto detail = [&] { return tab.eraseRow()->detailLabel()->text(); };
    EXPECT_EQ(detail(), "Windows, the session log and quit receipts. The reclaimed-minutes counter goes to zero; "
                        "battery health history is kept.");
    // 12,340,000 bytes is 12.34 million, shown as 12.3 MB: decimal megabytes to one decimal place.
    f.viewModel().journal().storageBytes().set(12'340'000);
    EXPECT_TRUE(detail().contains("— 12.3 MB on disk.")) << detail().toStdString();
    // 2,500,000,000 bytes moves into gigabytes and shows as 2.5 GB.
    f.viewModel().journal().storageBytes().set(2'500'000'000);
    EXPECT_TRUE(detail().contains("— 2.5 GB on disk.")) << detail().toStdString();
    // Zero bytes drops the size suffix and leaves only the base text.
    f.viewModel().journal().storageBytes().set(0);
    EXPECT_FALSE(detail().contains("on disk"));
}

TEST(GeneralSettingsTabTest, EraseAsksFirstAndCancelKeepsEverything) {
    SettingsFixture f;
    auto& db = *f.model->db;
    // A one-hour session ending two hours before the fixture clock's now gives the journal
    // something to erase.
    const auto end = f.model->clock.now().addingSeconds(-7200);
    ASSERT_TRUE(db.save(stats_test::session("s1", end.addingSeconds(-3600), end)).ok());
    GeneralSettingsTab tab(f.settings(), f.viewModel(), {}, {});
    tab.show();

    // Cancel runs first, so the saved session must survive it; Erase then runs on the same data
    // and must empty the journal.
    for (const char* choice : {"Cancel", "Erase"}) {
        SCOPED_TRACE(choice);
        tab.eraseLink()->click();
        // The click opens a confirmation that the tab keeps and reports as pending until a button
        // answers it.
        ASSERT_TRUE(tab.isConfirmingErase());
        QMessageBox* box = tab.eraseConfirmation();
        EXPECT_EQ(box->text(), "Erase all measurements?");
        EXPECT_EQ(box->buttonRole(button(*box, "Erase")), QMessageBox::DestructiveRole);
        tab.eraseLink()->click(); // a second press opens no second dialog
        EXPECT_EQ(tab.eraseConfirmation(), box);
        button(*box, choice)->click();
        spin();
        EXPECT_FALSE(tab.isConfirmingErase());
        // Finishes the model's pending work so the journal query sees the erase, if there was one.
        f.model->settle();
        EXPECT_EQ(db.allSessionSummaries().empty(), std::string(choice) == "Erase");
    }
}

TEST(GeneralSettingsTabTest, TheFooterShowsTheVersionAndOpensThePrivacyPage) {
    SettingsFixture f;
    // A short version with no build version: the missing part shows as a dash.
    GeneralSettingsTab tab(f.settings(), f.viewModel(), {}, {.shortVersion = "1.4", .buildVersion = std::nullopt});
    EXPECT_EQ(tab.versionLabel()->text(), "Version 1.4 (—)");
    ASSERT_NE(tab.privacyPolicyLink(), nullptr);
    tab.privacyPolicyLink()->click();
    // The fixture's launcher records each command line; exactly one, the opener with the policy
    // address, must be there.
    EXPECT_EQ(f.launcher.launched,
              (std::vector<std::vector<std::string>>{{"/usr/bin/xdg-open", "https://vantorel.app/privacy"}}));

    // With no versions at all, both parts become dashes.
    GeneralSettingsTab unversioned(f.settings(), f.viewModel(), {}, {});
    EXPECT_EQ(unversioned.versionLabel()->text(), "Version — (—)");
}

} // namespace
} // namespace vantorel
