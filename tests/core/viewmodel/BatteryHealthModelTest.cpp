/*
 * Checks the battery-health model that joins the controller's live reading with a stored history
 * of one sample per month. windowOpened reads the controller on the work queue, writes or replaces
 * this month's row, and publishes the newest twelve months on the main executor; settle runs both.
 * The displayed health may not rise above last month's value unless the cycle count fell. The
 * fixture supplies an in-memory store, manual executors and clock, and callables whose reads are
 * counted.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/BatteryHealthModel.h"

namespace vantorel {
namespace {

using stats_test::settle;
using stats_test::utc;

// Makes a stored row keyed by its "YYYY-MM" month, measured at noon on the 15th.
BatteryHealthSample stored(const char* month, double health, std::int64_t cycles) {
    BatteryHealthSample s;
    s.id = month;
    s.measuredAt = utc((std::string(month) + "-15T12:00:00Z").c_str());
    s.healthPercent = health;
    s.cycleCount = cycles;
    return s;
}

// Fixed capacities give a controller figure of 4600 / 5000 = 92%.
BatteryBiography biographyOf(std::optional<double> health, std::optional<std::int64_t> cycles) {
    BatteryBiography b;
    b.healthPercent = health;
    b.cycleCount = cycles;
    b.designCapacity = 5000;
    b.nominalCapacity = 4600;
    return b;
}

// The controller callable counts its calls, which lets tests see whether the queued read actually
// ran.
struct BatteryHealthFixture : ::testing::Test {
    ScopedLocale pinned{LocaleContext("en_US", "UTC")};
    ManualClock clock{utc("2025-04-10T09:00:00Z")};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    BatteryBiography controller;
    std::optional<LiveBattery> latest;
    int reads = 0;

    std::unique_ptr<BatteryHealthModel> make() {
        return std::make_unique<BatteryHealthModel>(
            *db, queue, main, [this] { ++reads; return controller; }, [this] { return latest; },
            [this] { return clock.now(); });
    }
};

// Last month stored 90 at 300 cycles. With 300 or 340 cycles, the controller's 92 is held to 90.
// With 250 cycles the count fell, so 92 is allowed. Each case starts from a fresh store.
TEST_F(BatteryHealthFixture, HealthNeverRisesAboveLastMonthUnlessTheCycleCountFell) {
    struct Case {
        std::int64_t cycles;
        double shown;
    } cases[] = {{300, 90}, {340, 90}, {250, 92}};
    for (const auto& c : cases) {
        db = stats_test::memoryStore(clock);
        ASSERT_TRUE(db->save(stored("2025-03", 90, 300)).ok());
        controller = biographyOf(92, c.cycles);
        auto model = make();
        model->primeBiography();
        settle(queue, main);
        // Before the window has opened there is no history: the controller's own value.
        EXPECT_EQ(model->displayedHealthPercent(), 92) << c.cycles;

        model->windowOpened();
        settle(queue, main);
        EXPECT_EQ(model->displayedHealthPercent(), c.shown) << c.cycles;
        EXPECT_EQ(model->displayedBiography().healthPercent, c.shown) << c.cycles;
        // The raw controller reading stays unchanged; only the displayed copy and the stored row
        // are capped.
        EXPECT_EQ(model->biography().get().healthPercent, 92) << c.cycles;
        const auto history = model->healthHistory().get();
        ASSERT_EQ(history.size(), 2u) << c.cycles;
        EXPECT_EQ(history.back().id, "2025-04");
        EXPECT_EQ(history.back().healthPercent, c.shown) << c.cycles;
        EXPECT_EQ(history.back().systemHealthPercent, 92) << c.cycles; // 4600 / 5000
    }
}

// With no earlier month to compare against, the controller's 92 replaces the stored 88 in this
// month's row.
TEST_F(BatteryHealthFixture, OnlyThisMonthStoredShowsTheControllersValue) {
    ASSERT_TRUE(db->save(stored("2025-04", 88, 300)).ok());
    controller = biographyOf(92, 300);
    auto model = make();
    model->windowOpened();
    settle(queue, main);
    EXPECT_EQ(model->displayedHealthPercent(), 92);
    const auto history = model->healthHistory().get();
    ASSERT_EQ(history.size(), 1u); // this month's row replaced
    EXPECT_EQ(history[0].healthPercent, 92);
}

// A missing health value and a health of 0 both leave the store untouched, yet the earlier row is
// still loaded.
TEST_F(BatteryHealthFixture, NoPositiveHealthWritesNothingButStillLoadsTheHistory) {
    ASSERT_TRUE(db->save(stored("2025-03", 90, 300)).ok());
    for (auto health : {std::optional<double>{}, std::optional<double>{0.0}}) {
        controller = biographyOf(health, 310);
        auto model = make();
        model->windowOpened();
        settle(queue, main);
        EXPECT_FALSE(model->displayedHealthPercent());
        EXPECT_EQ(model->displayedBiography(), model->biography().get());
        EXPECT_EQ(model->healthHistory().get().size(), 1u);
    }
}

// Twelve 2024 rows, 2025-03 and the new 2025-04 make 14 rows, so the two oldest are dropped.
// 2025-04 holds 95 because 99 is capped at March's 95 when cycles are unchanged.
TEST_F(BatteryHealthFixture, OnlyTheNewestTwelveMonthsAreLookedAt) {
    for (int m = 1; m <= 12; ++m)
        ASSERT_TRUE(db->save(stored(("2024-" + std::string(m < 10 ? "0" : "") + std::to_string(m)).c_str(),
                                    80 + m, 300)).ok());
    ASSERT_TRUE(db->save(stored("2025-03", 95, 300)).ok());
    controller = biographyOf(99, 300);
    auto model = make();
    model->windowOpened();
    settle(queue, main);
    const auto history = model->healthHistory().get();
    ASSERT_EQ(history.size(), 12u);
    EXPECT_EQ(history.front().id, "2024-03"); // oldest first, the oldest two dropped
    EXPECT_EQ(history.back().id, "2025-04");
    EXPECT_EQ(history.back().healthPercent, 95);
}

// Under a Buddhist calendar locale, the key must still use the Gregorian year, so the test expects
// 2025.
TEST_F(BatteryHealthFixture, MonthKeyIsGregorianWhateverTheLocalesCalendar) {
    ScopedLocale buddhist(LocaleContext("th_TH@calendar=buddhist", "Asia/Bangkok"));
    controller = biographyOf(92, 300);
    auto model = make();
    model->windowOpened();
    settle(queue, main);
    const auto history = model->healthHistory().get();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].id, "2025-04"); // not 2568
}

// windowOpened only queues the read; the controller is called once, when the queue runs.
TEST_F(BatteryHealthFixture, WindowOpenedReadsTheControllerAgainOffTheMainThread) {
    controller = biographyOf(92, 300);
    auto model = make();
    model->windowOpened();
    EXPECT_EQ(reads, 0);
    settle(queue, main);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(model->biography().get(), controller);
}

// Pack energy is the remaining Wh, given only when the charge is above 0 and remaining Wh is
// known. Temperature needs both a health record and a set temperature in it.
TEST_F(BatteryHealthFixture, LiveFiguresComeFromTheNewestSample) {
    auto model = make();
    EXPECT_FALSE(model->currentTemperature());
    EXPECT_FALSE(model->packEnergyWh());

    struct Case {
        double charge;
        std::optional<double> remaining;
        std::optional<double> pack;
    } cases[] = {{80, 40, 50}, {0, 40, std::nullopt}, {80, std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        LiveBattery live;
        live.snapshot.chargePercent = c.charge;
        live.snapshot.remainingWh = c.remaining;
        latest = live;
        EXPECT_EQ(model->packEnergyWh(), c.pack) << c.charge;
        EXPECT_FALSE(model->currentTemperature());
    }
    latest->snapshot.health = BatteryHealth{};
    EXPECT_FALSE(model->currentTemperature());
    latest->snapshot.health->temperatureCelsius = 31.5;
    EXPECT_EQ(model->currentTemperature(), 31.5);
}

// If the model is destroyed before the queues run, the queued work never reads the controller.
TEST_F(BatteryHealthFixture, AGoneModelPublishesNothing) {
    controller = biographyOf(92, 300);
    auto model = make();
    model->primeBiography();
    model->windowOpened();
    model.reset();
    settle(queue, main);
    EXPECT_EQ(reads, 0);
}

} // namespace
} // namespace vantorel
