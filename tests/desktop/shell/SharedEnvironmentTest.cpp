/*
 * Checks that SharedEnvironment::install attaches a set of services to a widget, and that of()
 * returns them for that widget and for any descendant. A widget outside the scene gets defaults
 * instead: null service pointers and socCountersMeasured true. measured() of an unavailable
 * resolution gives false, which tells the installed value apart from the default.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "core/support/Preferences.h"
#include "desktop/shell/SharedEnvironment.h"
#include "desktop/shell/ShellTestApp.h"

using namespace vantorel;

TEST(SharedEnvironment, WidgetsInsideASceneReadItsServicesAndOthersTheDefaults) {
    shelltest::ensureApp();
    MemoryPreferences prefs;
    AppSettings settings(prefs);
    AnnouncementService announcements(prefs);
    LiveSampleService liveSample;

    SharedEnvironment env;
    env.announcements = &announcements;
    env.liveSample = &liveSample;
    env.settings = &settings;
    env.socCountersMeasured =
        SharedEnvironment::measured(ManagedPowerProvider::Resolution::unavailable(ManagedPowerProvider::Unavailable::library));

    QWidget scene;
    auto* page = new QWidget(&scene);
    auto* row = new QWidget(page);
    SharedEnvironment::install(scene, env);
    QWidget preview;

    // Checks both the scene itself and a grandchild, so the lookup climbs through the parent
    // chain.
    for (const QWidget* inside : {static_cast<const QWidget*>(&scene), static_cast<const QWidget*>(row)}) {
        const auto seen = SharedEnvironment::of(*inside);
        EXPECT_EQ(seen.announcements, &announcements);
        EXPECT_EQ(seen.liveSample, &liveSample);
        EXPECT_EQ(seen.settings, &settings);
        // Fields left unset in env stay null even inside the scene.
        EXPECT_EQ(seen.updates, nullptr);
        EXPECT_FALSE(seen.socCountersMeasured);
    }
    const auto outside = SharedEnvironment::of(preview);
    EXPECT_EQ(outside.settings, nullptr);
    EXPECT_EQ(outside.funnel, nullptr);
    EXPECT_EQ(outside.analyticsConsent, nullptr);
    EXPECT_EQ(outside.updates, nullptr);
    // The default is true, unlike the false installed above.
    EXPECT_TRUE(outside.socCountersMeasured);
}
