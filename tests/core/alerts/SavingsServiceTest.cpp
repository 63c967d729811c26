/*
 * Tests the savings summary and the last-measurement lookup against a real database in a scratch
 * directory, with a manual clock deciding what counts as recent. The fixture builds quit receipts
 * whose stored watts and remaining energy encode a chosen number of saved minutes and saves them.
 * A SavingsService is then built over the database and clock, so each test saves its receipts
 * before constructing the service.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/alerts/SavingsService.h"
#include "core/store/StoreTestSupport.h"
#include "core/support/Preferences.h"

namespace vantorel {
namespace {

struct SavingsFixture {
    test::ScratchDir dir;
    MemoryPreferences prefs;
    ManualClock clock;
    // Declared after dir, prefs and clock so those members are constructed first; the database
    // file lives inside the scratch directory.
    std::shared_ptr<AppDatabase> db = AppDatabase::makeShared(dir.file("vantorel.sqlite"), prefs, clock, {});

    // A receipt whose stored figures are worth `minutes` (pre 10 W, post 5 W).
    QuitReceiptSample receipt(const std::string& app, double minutes, double ageSeconds,
                              const std::string& trigger = "manual") {
        QuitReceiptSample r;
        r.exitAt = clock.now().addingSeconds(-ageSeconds);
        r.id = QuitReceiptSample::makeID(r.exitAt, app);
        r.appName = app;
        r.trigger = trigger;
        r.preWatts = 10;
        r.postWatts = 5;
        // For 12.7 minutes this stores about 2.117 Wh, which lasts 25.4 minutes at 5 W and 12.7 at
        // 10 W.
        r.remainingWh = minutes / 6; // (R/5 − R/10) × 60 = 6R
        r.outcome = "measured";
        return r;
    }
    // ASSERT_TRUE in a void helper returns from this helper only, so a failed save is reported but
    // the calling test keeps running.
    void save(const QuitReceiptSample& r) { ASSERT_TRUE(db->save(r)); }
};

TEST(SavingsService, SumsWholeMinutesOfMeasuredManualQuits) {
    SavingsFixture f;
    f.save(f.receipt("A", 12.7, 3600));
    f.save(f.receipt("B", 30, 604800)); // exactly seven days old: still this week
    f.save(f.receipt("C", 40, 604801));
    f.save(f.receipt("D", 0.9, 60));    // under a minute: not counted
    f.save(f.receipt("E", 50, 60, "natural"));
    auto noEnergy = f.receipt("F", 20, 60);
    noEnergy.remainingWh.reset();
    f.save(noEnergy);
    auto inconclusive = f.receipt("G", 20, 60);
    inconclusive.outcome = "inconclusive";
    f.save(inconclusive);

    SavingsService service(*f.db, f.clock);
    // A's 12.7 minutes truncate to 12, and B at exactly 604800 s still counts, giving 42 over 2 in
    // the first pair; C, one second older, joins only the second pair, making 82 over 3, while D,
    // E, F and G count nowhere.
    EXPECT_EQ(service.summary().get(), (SavingsSummary{12 + 30, 2, 12 + 30 + 40, 3}));
}

TEST(SavingsService, NotifiesOnlyWhenTheSummaryChanges) {
    SavingsFixture f;
    f.save(f.receipt("A", 12.7, 60));
    SavingsService service(*f.db, f.clock);
    int notified = 0;
    auto sub = service.summary().subscribe([&](const SavingsSummary&) { ++notified; });
    // Subscribing does not call back, and a refresh that finds the same totals stays silent; the
    // erase changes them to the empty summary, so the next refresh calls back once.
    service.refresh();
    EXPECT_EQ(notified, 0);
    ASSERT_TRUE(f.db->eraseMeasurements());
    service.refresh();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(service.summary().get(), SavingsSummary{});
}

TEST(SavingsService, LastMeasurementNeedsBothDropsAndTheExactName) {
    SavingsFixture f;
    auto confirmed = [&](const std::string& app, double minutes, double age, double managedDrop) {
        auto r = f.receipt(app, minutes, age, "natural");
        r.preManagedWatts = 10;
        r.postManagedWatts = 10 - managedDrop;
        return r;
    };
    f.save(confirmed("Editor", 20, 600, 4.8));
    f.save(confirmed("Editor", 25, 300, 5));
    f.save(confirmed("Player", 20, 300, 4.79));
    auto flat = confirmed("Viewer", 20, 300, 6);
    flat.postWatts = flat.preWatts;
    f.save(flat);

    SavingsService service(*f.db, f.clock);
    // Both Editor receipts qualify with managed drops of at least 4.8 W, and the newer one is
    // returned; the lookup is case-sensitive, Player's 4.79 W drop falls short, and Viewer fails
    // because its overall watts do not fall.
    const auto editor = service.lastMeasurement("Editor");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->exitAt, f.clock.now().addingSeconds(-300)) << "the later exit wins";
    EXPECT_FALSE(service.lastMeasurement("editor"));
    EXPECT_FALSE(service.lastMeasurement("Player")) << "managed drop under 4.8 W";
    EXPECT_FALSE(service.lastMeasurement("Viewer")) << "post equal to pre";
}

} // namespace
} // namespace vantorel
