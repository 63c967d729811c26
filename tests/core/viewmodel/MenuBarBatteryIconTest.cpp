/*
 * Tests the menu bar battery icon in three layers. BatteryIconViewModel turns a charge into a
 * clamped fill level and a bolt flag. MenuBarBatteryIconViewModel follows LiveBatteryService,
 * moves samples onto the main executor and publishes only changed, confirmed values.
 * MenuBarIconDrawing turns those values and display flags into a comparable picture description.
 * Samples from the service arrive asynchronously, so the tests poll the main executor for a
 * bounded time before checking.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "core/sensors/LiveBatteryService.h"
#include "core/viewmodel/BatteryIconViewModel.h"
#include "core/viewmodel/MenuBarBatteryIconViewModel.h"
#include "core/viewmodel/MenuBarIconDrawing.h"

using namespace vantorel;

namespace {

// A NaN charge checks that the level and the drawing both handle a value that is unequal to
// itself.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Only the charge and the power source are set, and the remaining fields keep their defaults.
LiveBattery sample(double charge, std::optional<PowerSource> source) {
    LiveBattery live;
    live.snapshot.chargePercent = charge;
    live.powerSource = source;
    return live;
}

// Drains `main` until `done` holds or a second has passed.
template <class Done>
bool drainUntil(ManualExecutor& main, Done done) {
    // 200 rounds of 5 ms give roughly one second before giving up.
    for (int i = 0; i < 200; ++i) {
        main.drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

// The level is the charge divided by 100 and clamped to 0…1, so 104.2 and +inf give 1, while −3,
// NaN and −inf give 0. The bolt shows when the second field is false, which is how ac samples are
// built in the next test.
TEST(BatteryIconViewModel, LevelIsTheChargeKeptWithinAFullAndAnEmptyBattery) {
    const struct {
        double charge;
        double level;
    } cases[] = {
        {0, 0}, {50, 0.5}, {100, 1}, {104.2, 1}, {-3, 0}, {notANumber, 0},
        {std::numeric_limits<double>::infinity(), 1}, {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ((BatteryIconViewModel{c.charge, true}.level()), c.level) << c.charge;
    }
    EXPECT_FALSE((BatteryIconViewModel{50, true}.showsBolt()));
    EXPECT_TRUE((BatteryIconViewModel{50, false}.showsBolt()));
}

// Before any sample arrives, the model publishes a zero charge on battery.
TEST(MenuBarBatteryIconViewModel, TakesConfirmedSamplesAndNotifiesOnlyOnAChange) {
    LiveBatteryService service;
    ManualExecutor main;
    MenuBarBatteryIconViewModel model(service, main);
    EXPECT_EQ(model.viewModel().get(), (BatteryIconViewModel{0, true}));

    std::vector<BatteryIconViewModel> seen;
    auto sub = model.viewModel().subscribe([&](const BatteryIconViewModel& v) { seen.push_back(v); });

    model.take(sample(64, PowerSource::battery));
    model.take(sample(64, PowerSource::battery)); // unchanged: nobody hears of it
    // A sample without a confirmed source is ignored entirely, so its 80% charge never appears.
    model.take(sample(80, std::nullopt));         // source not confirmed yet: skipped
    model.take(sample(64, PowerSource::ac));      // only the bolt changes
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (BatteryIconViewModel{64, true}));
    EXPECT_EQ(seen[1], (BatteryIconViewModel{64, false}));
    EXPECT_EQ(model.viewModel().get(), (BatteryIconViewModel{64, false}));
}

// The model picks up a sample sent before it existed, so construction starts from the service's
// newest sample.
TEST(MenuBarBatteryIconViewModel, FollowsTheLiveStreamStartingWithTheNewestSample) {
    LiveBatteryService service;
    service.update(sample(42, PowerSource::battery));
    ManualExecutor main;
    MenuBarBatteryIconViewModel model(service, main);
    ASSERT_TRUE(drainUntil(main, [&] { return model.viewModel().get().chargePercent == 42; }));

    service.update(sample(43, PowerSource::ac));
    ASSERT_TRUE(drainUntil(main, [&] { return model.viewModel().get() == BatteryIconViewModel{43, false}; }));
}

TEST(MenuBarBatteryIconViewModel, EndsItsListenerAndDropsHandedOverSamplesWhenDestroyed) {
    LiveBatteryService service;
    ManualExecutor main;
    {
        MenuBarBatteryIconViewModel model(service, main);
        EXPECT_EQ(service.subscriberCount(), 1u);
        service.update(sample(10, PowerSource::battery));
        // Wait up to about a second until the hand-over is queued on main, so the model is
        // destroyed while that task is still pending.
        for (int i = 0; i < 200 && main.pending() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Destroying the model removes its listener from the service.
    EXPECT_EQ(service.subscriberCount(), 0u);
    main.drain(); // the queued hand-over finds no model and does nothing
}

// On battery at a scale of 2, the glyph is 25 wide and half as high, the level is 0.5, there is no
// bolt and there is no power-save fill.
TEST(MenuBarIconDrawing, DrawsTheChargeBoltAndPowerSaveFillOnlyWithABattery) {
    const auto onBattery = MenuBarIconDrawing::make({50, true}, true, false, false, 2);
    EXPECT_EQ(onBattery.kind, MenuBarIconDrawing::Kind::battery);
    EXPECT_DOUBLE_EQ(onBattery.glyph.level, 0.5);
    EXPECT_FALSE(onBattery.glyph.showsBolt);
    EXPECT_DOUBLE_EQ(onBattery.glyph.size, 25);
    EXPECT_DOUBLE_EQ(onBattery.glyph.height(), 12.5);
    EXPECT_FALSE(onBattery.lowPowerFill);

    const auto mains = MenuBarIconDrawing::make({50, false}, true, true, true, 2);
    EXPECT_TRUE(mains.glyph.showsBolt);
    EXPECT_TRUE(mains.lowPowerFill);
    EXPECT_TRUE(mains.dark);

    // Without a battery the samples and the power-save mode change nothing.
    const auto a = MenuBarIconDrawing::make({12, true}, false, false, false, 1);
    const auto b = MenuBarIconDrawing::make({97, false}, false, true, false, 1);
    EXPECT_EQ(a.kind, MenuBarIconDrawing::Kind::noBattery);
    EXPECT_EQ(a, b);
}

// Equal input values give equal drawings, even with a NaN charge. A charge of −5 draws like 0
// because the level is clamped. The fourth flag changes the picture. A scale of zero, below zero
// or NaN falls back to 2, while 1.25 is kept as given.
TEST(MenuBarIconDrawing, IsUnchangedForTheSameShownValueAndScaleFallsBackToTwo) {
    // A NaN charge notifies as a new value every time; the picture is the same.
    EXPECT_EQ(MenuBarIconDrawing::make({notANumber, true}, true, false, false, 1),
              MenuBarIconDrawing::make({notANumber, true}, true, false, false, 1));
    EXPECT_EQ(MenuBarIconDrawing::make({-5, true}, true, false, false, 1),
              MenuBarIconDrawing::make({0, true}, true, false, false, 1));
    EXPECT_NE(MenuBarIconDrawing::make({50, true}, true, false, false, 1),
              MenuBarIconDrawing::make({50, true}, true, false, true, 1));
    for (double ratio : {0.0, -1.0, notANumber}) {
        EXPECT_DOUBLE_EQ(MenuBarIconDrawing::make({50, true}, true, false, false, ratio).devicePixelRatio, 2) << ratio;
    }
    EXPECT_DOUBLE_EQ(MenuBarIconDrawing::make({50, true}, true, false, false, 1.25).devicePixelRatio, 1.25);
}
