/*
 * Tests how ContentViewModel turns live battery samples into what the popover shows. It covers the
 * static rules for the watt verdict and duration text, the on-battery header built from each
 * sample and the mains and unknown-source headers. It also covers the header for machines that
 * cannot measure processes, deduplicated energy-mode updates, and the timed gate that confirms and
 * withdraws an adapter shortfall. Samples go through ModelFixture::deliver, which pushes them
 * through the live service and drains both executors before the model's published values are read.
 */
#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "core/support/LocaleContext.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {
// A US locale in UTC keeps the number and duration formats fixed for the checks below.
const LocaleContext kUS{"en_US", "UTC"};
} // namespace

// A positive horizon wattage wins over the measured one, so 15 gives a normal verdict despite 25
// measured. At zero or below, the measured draw decides: 25 is heavy and 5 is light. With neither,
// the verdict is unknown.
TEST(LiveBatteryPresentation, VerdictAndDurationRules) {
    const struct {
        double horizon;
        std::optional<double> measured;
        BatteryVerdict verdict;
    } verdicts[] = {
        {0, std::nullopt, BatteryVerdict::unknown},
        {15, 25, BatteryVerdict::normal}, // the period's watts win over the measured draw
        {0, 25, BatteryVerdict::heavy},
        {-1, 5, BatteryVerdict::light},
    };
    for (const auto& c : verdicts)
        EXPECT_EQ(ContentViewModel::verdictWatts(c.horizon, c.measured), c.verdict) << c.horizon;

    ScopedLocale pin(kUS);
    // No value gives a dash, anything under a minute reads "< 1 min", and 125 minutes splits into
    // 2 hr, 5 min.
    EXPECT_EQ(ContentViewModel::durationText(std::nullopt), "\u2014");
    EXPECT_EQ(ContentViewModel::durationText(0.5), "< 1 min");
    EXPECT_EQ(ContentViewModel::durationText(125), "2 hr, 5 min");
}

TEST(LiveBatteryPresentation, HeaderFromEachSample) {
    ScopedLocale pin(kUS);
    ModelFixture f;
    f.open();
    // Each case starts from a 30% battery reading with 180 minutes left, shown as 3 hr. Its
    // smoothed draw is cleared, so only the field the case sets supplies the watts.
    auto battery = [&](auto change) {
        auto b = onBattery(f.clock, 30);
        b.smoothedWatts.reset();
        change(b);
        return b;
    };
    // Watts come from the smoothed draw first, then the discharge rate, then plain power. When the
    // meter reading is stale, nothing counts and the verdict is unknown. A 30% charge is a low
    // level in every case.
    const struct {
        const char* name;
        LiveBattery sample;
        double watts;
        BatteryVerdict verdict;
        std::string timeToEmpty;
    } cases[] = {
        {"smoothed draw", battery([](LiveBattery& b) { b.smoothedWatts = 9; }), 9, BatteryVerdict::light, "3 hr"},
        {"fresh meter: discharge rate", battery([](LiveBattery& b) { b.snapshot.dischargeRate = 14; }), 14,
         BatteryVerdict::normal, "3 hr"},
        {"fresh meter: power without a rate", battery([](LiveBattery& b) { b.snapshot.power = 25; }), 25,
         BatteryVerdict::heavy, "3 hr"},
        {"stale meter: nothing measured",
         battery([&](LiveBattery& b) {
             b.snapshot.dischargeRate = 14;
             // The meter's measurement began 60 s before the power source changed at t0, so its
             // rate is not used.
             b.snapshot.measuredSince = t0.addingSeconds(-60);
             b.sourceChangedAt = t0;
         }),
         0, BatteryVerdict::unknown, "3 hr"},
        {"under a minute left",
         battery([](LiveBattery& b) {
             b.smoothedWatts = 9;
             b.snapshot.timeRemainingMin = 0.5;
         }),
         9, BatteryVerdict::light, "< 1 min"},
        {"no estimate",
         battery([](LiveBattery& b) {
             b.smoothedWatts = 9;
             b.snapshot.timeRemainingMin.reset();
         }),
         9, BatteryVerdict::light, "\u2014"},
    };
    for (const auto& c : cases) {
        f.deliver(c.sample);
        const auto header = f.model->header().get();
        ASSERT_TRUE(header.asOnBattery()) << c.name;
        const auto& h = *header.asOnBattery();
        EXPECT_EQ(h.dischargeWatts, c.watts) << c.name;
        EXPECT_EQ(h.verdict, c.verdict) << c.name;
        EXPECT_EQ(h.timeToEmpty, c.timeToEmpty) << c.name;
        // The raw minutes pass through unchanged, including a missing estimate.
        EXPECT_EQ(h.timeToEmptyMinutes, c.sample.snapshot.timeRemainingMin) << c.name;
        EXPECT_EQ(h.level, BatteryLevel::low) << c.name;
    }

    // A mains header formats the time to full in minutes and the charging power with one decimal,
    // while the charging model keeps the raw 12.34 W.
    auto mains = onMains(f.clock, 55, 12.34);
    mains.snapshot.timeToFullMin = 45;
    f.deliver(mains);
    EXPECT_EQ(f.model->header().get(),
              HeaderViewModel::onAC({.timeToFull = "45 min", .chargePercent = 55, .totalWatts = "Charging power: 12.3 W"}));
    EXPECT_EQ(f.model->charging().get().chargingWatts, 12.34);

    auto unknown = onMains(f.clock, 55);
    // Once the power source is unknown, the header falls back to undefined, even though a charge
    // is present.
    unknown.powerSource.reset();
    f.deliver(unknown);
    EXPECT_EQ(f.model->header().get(), HeaderViewModel::undefined());
}

// When processes cannot be measured, the header is the no-energy-counter state even with a battery
// sample.
TEST(LiveBatteryPresentation, NoEnergyCounterHoldsWhateverTheBattery) {
    ModelFixture f({.canMeasureProcesses = false});
    f.open();
    f.deliver(onBattery(f.clock, 50));
    EXPECT_EQ(f.model->header().get(), HeaderViewModel::noEnergyCounter());
}

TEST(LiveBatteryPresentation, EnergyModeFollowsTheSnapshot) {
    ModelFixture f;
    f.open();
    std::vector<EnergyMode> seen;
    auto sub = f.model->energyMode().subscribe([&](const EnergyMode& m) { seen.push_back(m); });
    // Delivering the same mode twice in a row notifies subscribers only once, so four deliveries
    // give three notifications.
    for (auto mode : {EnergyMode::low, EnergyMode::low, EnergyMode::automatic, EnergyMode::high}) {
        auto b = onBattery(f.clock, 50);
        b.snapshot.energyMode = mode;
        f.deliver(b);
        f.advance(5);
    }
    EXPECT_EQ(seen, (std::vector{EnergyMode::low, EnergyMode::automatic, EnergyMode::high}));
}

namespace {

// Mains readings 5 s apart that draw 5 W from the pack.
struct DrainRun {
    // When false, every reading keeps t0 as its measurement start.
    bool newStamps;  // each reading brings a new meter instant
    // When true, the charge drops 0.1 points per 5-second step from 80%.
    bool chargeFalls;
};

// Builds a mains reading in which the pack gives 5 W while the 30 W adapter delivers 25 W.
// Depending on the run, the charge falls per step and each reading carries a fresh measurement
// instant.
LiveBattery draining(const ModelFixture& f, int step, DrainRun run) {
    auto b = onMains(f.clock, run.chargeFalls ? 80 - 0.1 * step : 80, -5);
    b.snapshot.packWatts = -5;
    b.snapshot.adapterWatts = 30;
    b.snapshot.adapterDeliveredWatts = 25;
    b.snapshot.measuredSince = run.newStamps ? f.clock.now() : t0;
    return b;
}

} // namespace

// Readings arrive 5 s apart. Through 15 s the deficit is never confirmed and the state stays
// charging. By 40 s it is confirmed only when readings bring new meter instants and the charge
// falls. The confirmation notifies once and writes one log line with a 5 W deficit.
TEST(LiveBatteryPresentation, DeficitGateConfirmsOnceAfterTwentySeconds) {
    const struct {
        const char* name;
        DrainRun run;
        bool confirmedAt20;
    } cases[] = {
        {"two meter instants and a falling charge", {true, true}, true},
        {"one meter instant", {false, true}, false},
        {"charge holding", {true, false}, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own capture, so log lines from earlier cases never count.
        LogCapture log("AdapterShortfall");
        ModelFixture f;
        f.open();
        int confirmations = 0;
        // Only true notifications add to the count, so withdrawing the confirmation later adds
        // nothing.
        auto sub = f.model->isDeficitConfirmed().subscribe([&](const bool& v) { confirmations += v; });
        for (int step = 0; step <= 3; ++step) { // 0 … 15 s
            f.deliver(draining(f, step, c.run));
            EXPECT_FALSE(f.model->isDeficitConfirmed().get()) << c.name << step;
            EXPECT_EQ(f.model->chargingState().kind(), ChargingState::Kind{ChargingState::Charging{}}) << c.name;
            f.advance(5);
        }
        for (int step = 4; step <= 8; ++step) { // 20 … 40 s
            f.deliver(draining(f, step, c.run));
            f.advance(5);
        }
        EXPECT_EQ(f.model->isDeficitConfirmed().get(), c.confirmedAt20) << c.name;
        EXPECT_EQ(confirmations, c.confirmedAt20 ? 1 : 0) << c.name;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), c.confirmedAt20 ? 1u : 0u) << c.name;
        // The remaining checks apply only to the run that confirms.
        if (!c.confirmedAt20) continue;
        EXPECT_NE(lines[0].find("adapter short confirmed: deficit 5.0 W, delivered 25.0 W, rated 30 W, charge 80%"),
                  std::string::npos)
            << lines[0];
        const auto state = f.model->chargingState();
        EXPECT_EQ(state.kind(), ChargingState::Kind{ChargingState::PluggedButDraining{5}});
        EXPECT_EQ(state.adapterDeficitWatts(), 5);

        // Unplugged: the confirmation stays; plugged in again it is withdrawn
        // only after 20 s of mains readings that do not drain.
        f.deliver(onBattery(f.clock, 79));
        EXPECT_TRUE(f.model->isDeficitConfirmed().get());
        // Readings then come at 5, 10, 15 and 20 s after the unplug. The fifth one, 20 s after the
        // first non-draining reading, withdraws the confirmation.
        f.advance(5);
        for (int step = 0; step <= 3; ++step) {
            f.deliver(onMains(f.clock, 79, 10));
            EXPECT_TRUE(f.model->isDeficitConfirmed().get()) << step;
            f.advance(5);
        }
        f.deliver(onMains(f.clock, 79, 10));
        EXPECT_FALSE(f.model->isDeficitConfirmed().get());
        // Withdrawing the confirmation writes no further log line.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}
