/*
 * Exercises BatteryProvider over a fixture battery controller, fixture power sources, a manual
 * clock and in-memory preferences. Rig wires these together. relaunch rebuilds the provider over
 * the same preferences, which stands in for a process restart and shows what the provider restores
 * from its saved keys. Each test mutates the controller's property dictionary or the sources
 * between fetches, then inspects the returned snapshot or the provider's reference state. Several
 * tests trace worked numbers through the base reading of 12 V and −1 A: the reference-voltage
 * moving average, the held capacity on battery, the adapter's accumulated-power means, and the
 * save and restore timing.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/platform/fixture/FixtureBatteryController.h"
#include "core/platform/fixture/FixturePowerSources.h"
#include "core/sensors/BatteryProvider.h"

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

using I = std::int64_t;

// Base reading: 12000 mV × −1000 mA gives −12 W, and 4000 raw mAh × 12 V gives 48 Wh. 80 / 100 is
// 80 %. Nominal 5000 over design 5500 shows as 90 % health, and 3050 reads as 30.5 °C.
PropertyDictionary baseProps() {
    return {{"CurrentCapacity", I{80}}, {"MaxCapacity", I{100}}, {"IsCharging", false},
            {"Voltage", I{12000}},      {"Amperage", I{-1000}},  {"AppleRawCurrentCapacity", I{4000}},
            {"NominalChargeCapacity", I{5000}}, {"FullyCharged", false}, {"DesignCapacity", I{5500}},
            {"CycleCount", I{123}},     {"Temperature", I{3050}}};
}

// Accumulators as the provider sees them: a gauge stamp plus a running milliwatt sum and reading
// count. Delivered watts is the sum's growth over the count's growth, e.g. 10,000 mW over 10
// readings is 1.0 W. The load accumulators stay at 1000 and 1, so they never grow.
PropertyDictionary telemetry(double updateTime, I powerInSum, I powerInCount) {
    return {{"UpdateTime", updateTime},
            {"PowerTelemetryData",
             PropertyDictionary{{"AccumulatedSystemPowerIn", powerInSum}, {"SystemPowerInAccumulatorCount", powerInCount},
                                {"AccumulatedSystemLoad", I{1000}}, {"SystemLoadAccumulatorCount", I{1}}}}};
}

// The preferences, controller, sources and clock outlive relaunch; only the provider is replaced.
struct Rig {
    ManualClock clock;
    MemoryPreferences defaults;
    FixtureBatteryController controller{baseProps()};
    FixturePowerSources sources;
    std::unique_ptr<BatteryProvider> provider;

    // Starts on battery, which is the source under which the held capacity applies.
    Rig() {
        sources.setOnBattery(true);
        relaunch();
    }
    void relaunch() {
        // A path that does not exist for the energy mode, under which the first test expects
        // EnergyMode::automatic.
        provider = std::make_unique<BatteryProvider>(defaults, controller, sources, clock,
                                                     EnergyModeProvider("/nonexistent"));
    }
    std::optional<BatterySnapshot> fetch() { return provider->fetch(clock.now(), Uuid::random()); }
    // std::nullopt removes the key from the controller's dictionary.
    void set(const std::string& key, std::optional<PropertyValue> v) { controller.set(key, std::move(v)); }
};

// A 7200 s estimate is 120 min. Power is 12 V × −1 A, and the discharge rate is its magnitude. On
// a first reading the held energy equals the raw 48 Wh.
TEST(BatteryProvider, OneReadingCopiesAndDerivesTheFields) {
    Rig rig;
    rig.sources.setTimeRemaining(7200);
    rig.clock.advance(42s);
    const auto id = Uuid::random();
    auto s = rig.provider->fetch(rig.clock.now(), id);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->snapshotID, id);
    EXPECT_EQ(s->timestamp, rig.clock.now());
    EXPECT_DOUBLE_EQ(s->chargePercent, 80);
    EXPECT_DOUBLE_EQ(*s->power, -12.0);
    EXPECT_DOUBLE_EQ(*s->packWatts, -12.0);
    EXPECT_DOUBLE_EQ(*s->dischargeRate, 12.0);
    EXPECT_DOUBLE_EQ(*s->timeRemainingMin, 120);
    EXPECT_EQ(s->isOnBattery, true);
    EXPECT_EQ(s->isFullyCharged, false);
    EXPECT_FALSE(s->timeToFullMin);
    EXPECT_DOUBLE_EQ(*s->rawRemainingMAh, 4000);
    EXPECT_DOUBLE_EQ(*s->fullChargeMAh, 5000);
    EXPECT_DOUBLE_EQ(*s->rawRemainingWh, 48.0);
    EXPECT_DOUBLE_EQ(*s->remainingWh, 48.0);
    EXPECT_DOUBLE_EQ(s->uptime, toSeconds(rig.clock.uptime()));
    ASSERT_TRUE(s->health);
    EXPECT_EQ(s->health->maxCapacityPercent, 90);
    EXPECT_EQ(s->health->cycleCount, 123);
    EXPECT_DOUBLE_EQ(*s->health->temperatureCelsius, 30.5);
    EXPECT_EQ(s->health->conditionLabel, "Normal");
    EXPECT_FALSE(s->adapterWatts);
    EXPECT_FALSE(s->adapterPassport);
    EXPECT_FALSE(s->adapterDeliveredWatts);
    EXPECT_FALSE(s->measuredSince);
    EXPECT_FALSE(s->charger);
    EXPECT_EQ(s->energyMode, EnergyMode::automatic);
}

// A fresh Rig per key keeps one case from leaking into the next. A missing key and a key holding
// text both give no snapshot, no reference voltage and no saved timestamp.
TEST(BatteryProvider, RequiredKeysMissingGiveNothingAndChangeNoState) {
    for (const char* key : {"CurrentCapacity", "MaxCapacity", "IsCharging"}) {
        Rig rig;
        rig.set(key, std::nullopt);
        EXPECT_FALSE(rig.fetch()) << key;
        rig.set(key, "12"); // text where a number or flag belongs
        EXPECT_FALSE(rig.fetch()) << key;
        EXPECT_FALSE(rig.provider->referenceVoltage()) << key;
        EXPECT_FALSE(rig.defaults.contains(BatteryProvider::savedAtKey)) << key;
    }
    Rig none;
    // The provider is rebuilt after the controller stops existing, and then reports no battery.
    none.controller.setExists(false);
    none.relaunch();
    EXPECT_FALSE(none.provider->hasBattery());
    EXPECT_FALSE(none.fetch());
}

TEST(BatteryProvider, ChargePercentEdges) {
    struct Case { I current, max; double percent; };
    // A MaxCapacity of 0 gives 0 %. 104 of 100 stays 104 with no cap here. 2500 of 5000 mAh is the
    // same ratio, 50 %.
    for (auto c : {Case{80, 0, 0}, Case{104, 100, 104}, Case{2500, 5000, 50}}) {
        Rig rig;
        rig.set("CurrentCapacity", c.current);
        rig.set("MaxCapacity", c.max);
        auto s = rig.fetch();
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->chargePercent, c.percent) << c.current << "/" << c.max;
    }
}

// The first fetch sets the reference to 12.0 V. An hour later with no voltage, every watt and
// watt-hour figure is absent and the reference is untouched.
TEST(BatteryProvider, MissingVoltageLeavesPowerAndEnergyAbsentAndTheReferenceAlone) {
    Rig rig;
    ASSERT_TRUE(rig.fetch());
    rig.set("Voltage", std::nullopt);
    rig.clock.advance(1h);
    auto s = rig.fetch();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->power);
    EXPECT_FALSE(s->packWatts);
    EXPECT_FALSE(s->dischargeRate);
    EXPECT_FALSE(s->systemLoadWatts);
    EXPECT_FALSE(s->remainingWh);
    EXPECT_FALSE(s->rawRemainingWh);
    EXPECT_DOUBLE_EQ(*rig.provider->referenceVoltage(), 12.0);
}

// The first reading sets the reference outright. Later readings move it by 1 − e^(−Δt / 4 h) of
// the gap, so after 1 h the 0.6 V step adds 0.2212 × 0.6 ≈ 0.1327 V.
TEST(BatteryProvider, ReferenceVoltageIsAFourHourMovingAverage) {
    struct Step { std::chrono::seconds after; I millivolts; double reference; };
    // 12.0 V, then 12.6 V an hour later: (1 − e^−0.25) × 0.6 ≈ 0.1327 V.
    const std::vector<Step> steps = {
        {0s, 12000, 12.0},
        {3600s, 12600, 12.0 + (1 - std::exp(-0.25)) * 0.6},
    };
    Rig rig;
    for (const auto& step : steps) {
        rig.clock.advance(step.after);
        rig.set("Voltage", step.millivolts);
        ASSERT_TRUE(rig.fetch());
        EXPECT_NEAR(*rig.provider->referenceVoltage(), step.reference, 1e-9);
    }
    EXPECT_NEAR(*rig.provider->referenceVoltage(), 12.1327, 1e-4);

    // A reading stamped before the last one does not move the reference.
    rig.set("Voltage", I{9000});
    // Stamped 60 s before the previous reading, the 9 V value is ignored by the average.
    ASSERT_TRUE(rig.provider->fetch(rig.clock.now().addingSeconds(-60), Uuid::random()));
    EXPECT_NEAR(*rig.provider->referenceVoltage(), 12.1327, 1e-4);
}

// On battery the held figure is the lowest raw value since the source last changed. A change of
// source restarts it from the current raw value. Raw energy always follows the gauge.
TEST(BatteryProvider, HeldCapacityNeverRisesOnBatteryAndRestartsOnASourceChange) {
    struct Step { bool onBattery; I rawMAh; double heldMAh; };
    const std::vector<Step> steps = {
        {true, 3900, 3900},
        {true, 4000, 3900}, // a gauge bounce upwards is held
        {true, 3800, 3800},
        {false, 3850, 3850}, // on mains the reading is taken as it is
        {true, 3950, 3950},  // back on battery: the hold starts again
        {true, 3960, 3950},
    };
    Rig rig;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        rig.sources.setOnBattery(steps[i].onBattery);
        rig.set("AppleRawCurrentCapacity", steps[i].rawMAh);
        rig.clock.advance(10s);
        auto s = rig.fetch();
        ASSERT_TRUE(s);
        // The voltage stays 12 V throughout, so energy is 12 × mAh / 1000, e.g. a held 3900 mAh
        // gives 46.8 Wh against a raw 48.0.
        EXPECT_NEAR(*s->remainingWh, 12.0 * steps[i].heldMAh / 1000, 1e-9) << "step " << i;
        EXPECT_NEAR(*s->rawRemainingWh, 12.0 * static_cast<double>(steps[i].rawMAh) / 1000, 1e-9) << "step " << i;
    }
}

// The raw current capacity comes first, capped at the nominal full charge. Next comes the
// percentage × nominal. Last comes CurrentCapacity read as mAh, used only when MaxCapacity looks
// like a capacity rather than 100.
TEST(BatteryProvider, RemainingCapacitySourcesInOrderAndCappedAtFull) {
    struct Case { PropertyDictionary changes; std::vector<const char*> removed; std::optional<double> rawMAh; };
    const std::vector<Case> cases = {
        {{{"AppleRawCurrentCapacity", I{5600}}}, {}, 5000},                      // capped at the full charge
        {{}, {"AppleRawCurrentCapacity"}, 4000},                                  // 80 % of 5000
        {{{"CurrentCapacity", I{3000}}, {"MaxCapacity", I{4500}}}, {"AppleRawCurrentCapacity", "NominalChargeCapacity"}, 3000},
        {{}, {"AppleRawCurrentCapacity", "NominalChargeCapacity"}, std::nullopt}, // MaxCapacity 100 is a percentage
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Rig rig;
        for (const auto& [k, v] : cases[i].changes) rig.set(k, v);
        for (auto* k : cases[i].removed) rig.set(k, std::nullopt);
        auto s = rig.fetch();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->rawRemainingMAh, cases[i].rawMAh) << "case " << i;
    }
}

// Nominal is raised to 20000 so the full-charge cap does not trim the large case. At 12 V, 41 mAh
// is 0.492 Wh (absent), 42 mAh is 0.504 Wh (present) and 10001 mAh is 120.012 Wh (absent).
TEST(BatteryProvider, EnergyOutsideHalfToOneHundredTwentyWattHoursIsAbsent) {
    struct Case { I mAh; bool present; };
    for (auto c : {Case{41, false}, Case{42, true}, Case{5000, true}}) {
        Rig rig;
        rig.set("AppleRawCurrentCapacity", c.mAh);
        rig.set("NominalChargeCapacity", I{20000});
        auto s = rig.fetch();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->rawRemainingWh.has_value(), c.present) << c.mAh;
    }
    Rig big;
    big.set("NominalChargeCapacity", I{20000});
    big.set("AppleRawCurrentCapacity", I{10001}); // 120.012 Wh
    EXPECT_FALSE(big.fetch()->rawRemainingWh);
}

// The count grows by 10, so the mean is sum / 10 / 1000 W. 9,000 gives 0.9 W and 3,005,000 gives
// 300.5 W, both out of range. 10,000 gives 1.0 W and 3,000,000 gives 300.0 W. With no adapter
// figure there is no load figure either.
TEST(BatteryProvider, AdapterMeanWattsBounds) {
    struct Case { I sumMilliwatts; std::optional<double> delivered; };
    // Second reading: the mean over 10 new readings of the accumulator.
    const std::vector<Case> cases = {
        {9'000, std::nullopt}, {10'000, 1.0}, {3'000'000, 300.0}, {3'005'000, std::nullopt}};
    for (const auto& c : cases) {
        Rig rig;
        for (const auto& [k, v] : telemetry(1000, 500'000, 100)) rig.set(k, v);
        auto first = rig.fetch();
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->adapterDeliveredWatts); // no previous accumulators
        for (const auto& [k, v] : telemetry(1010, 500'000 + c.sumMilliwatts, 110)) rig.set(k, v);
        auto second = rig.fetch();
        ASSERT_TRUE(second);
        EXPECT_EQ(second->adapterDeliveredWatts, c.delivered) << c.sumMilliwatts;
        if (!c.delivered) {
            EXPECT_FALSE(second->systemLoadWatts);
        }
    }
}

// 2000 mA × 12 V puts 24 W into the pack, and 600,000 mW over 10 readings is 60 W delivered, so
// the load is 60 − 24 = 36 W. No discharge rate is given while charging.
TEST(BatteryProvider, MachineLoadIsAdapterMinusPackWatts) {
    Rig rig;
    rig.sources.setOnBattery(false);
    rig.set("Amperage", I{2000}); // charging: +24 W into the pack
    rig.set("IsCharging", true);
    for (const auto& [k, v] : telemetry(1000, 0, 0)) rig.set(k, v);
    ASSERT_TRUE(rig.fetch());
    for (const auto& [k, v] : telemetry(1010, 600'000, 10)) rig.set(k, v); // 60 W in
    auto s = rig.fetch();
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(*s->adapterDeliveredWatts, 60.0);
    EXPECT_DOUBLE_EQ(*s->systemLoadWatts, 36.0);
    EXPECT_FALSE(s->dischargeRate);
}

// measuredSince is the gauge stamp before the current one. A repeated stamp changes neither the
// means nor that start, whatever the sums say. A new stamp whose count did not grow moves the
// start to 1010 but keeps the old 20 W mean.
TEST(BatteryProvider, SameGaugeStampKeepsTheMeansAndTheWindowStart) {
    Rig rig;
    for (const auto& [k, v] : telemetry(1000, 0, 0)) rig.set(k, v);
    auto first = rig.fetch();
    EXPECT_FALSE(first->measuredSince);
    for (const auto& [k, v] : telemetry(1010, 200'000, 10)) rig.set(k, v);
    auto second = rig.fetch();
    EXPECT_DOUBLE_EQ(*second->adapterDeliveredWatts, 20.0);
    EXPECT_EQ(second->measuredSince, Instant::fromSeconds(1000));
    // The same stamp with other sums: nothing moves.
    for (const auto& [k, v] : telemetry(1010, 900'000, 11)) rig.set(k, v);
    auto third = rig.fetch();
    EXPECT_DOUBLE_EQ(*third->adapterDeliveredWatts, 20.0);
    EXPECT_EQ(third->measuredSince, Instant::fromSeconds(1000));
    // A new stamp without a grown count keeps the old means.
    for (const auto& [k, v] : telemetry(1020, 900'000, 10)) rig.set(k, v);
    auto fourth = rig.fetch();
    EXPECT_DOUBLE_EQ(*fourth->adapterDeliveredWatts, 20.0);
    EXPECT_EQ(fourth->measuredSince, Instant::fromSeconds(1010));
}

// Saved references are restored only when the relaunch comes less than 180 s after the save, so
// 179 s is restored and 180 s is not. When restored, the next on-battery reading of 4000 mAh stays
// held at 3900. When not, the hold starts fresh at 4000.
TEST(BatteryProvider, ReferencesSurviveAQuickRelaunchOnly) {
    struct Case { std::chrono::seconds gap; bool restored; };
    for (auto c : {Case{120s, true}, Case{179s, true}, Case{180s, false}, Case{240s, false}}) {
        Rig rig;
        rig.set("Voltage", I{12300});
        rig.set("AppleRawCurrentCapacity", I{3900});
        ASSERT_TRUE(rig.fetch());
        EXPECT_DOUBLE_EQ(*rig.defaults.getDouble(BatteryProvider::referenceVoltageKey), 12.3);
        EXPECT_DOUBLE_EQ(*rig.defaults.getDouble(BatteryProvider::lastRemainingKey), 3900);
        EXPECT_EQ(rig.defaults.getInstant(BatteryProvider::savedAtKey), rig.clock.now());

        rig.clock.advance(c.gap);
        rig.relaunch();
        EXPECT_EQ(rig.provider->referenceVoltage().has_value(), c.restored) << c.gap.count();
        EXPECT_EQ(rig.provider->lastRemainingMAh().has_value(), c.restored) << c.gap.count();
        // The first reading after a quick relaunch keeps holding 3,900 mAh on battery.
        rig.set("AppleRawCurrentCapacity", I{4000});
        rig.set("Voltage", I{12000});
        auto s = rig.fetch();
        ASSERT_TRUE(s);
        EXPECT_NEAR(*s->remainingWh, *rig.provider->referenceVoltage() * (c.restored ? 3.9 : 4.0), 1e-9);
    }
}

// A save at 29 s is skipped and one at 30 s is written. After the wall clock is set back an hour,
// the next fetch still saves with the new wall time.
TEST(BatteryProvider, ReferencesAreWrittenAtMostEveryThirtySeconds) {
    Rig rig;
    ASSERT_TRUE(rig.fetch());
    const auto firstSave = rig.defaults.getInstant(BatteryProvider::savedAtKey);
    rig.clock.advance(29s);
    ASSERT_TRUE(rig.fetch());
    EXPECT_EQ(rig.defaults.getInstant(BatteryProvider::savedAtKey), firstSave);
    rig.clock.advance(1s);
    ASSERT_TRUE(rig.fetch());
    EXPECT_EQ(rig.defaults.getInstant(BatteryProvider::savedAtKey), rig.clock.now());
    // A wall clock set back an hour does not stop the saves.
    rig.clock.setWall(rig.clock.now().addingSeconds(-3600));
    ASSERT_TRUE(rig.fetch());
    EXPECT_EQ(rig.defaults.getInstant(BatteryProvider::savedAtKey), rig.clock.now());
}

// A save stamped an hour ahead is rejected. A recent save is still rejected when its voltage is 0.
TEST(BatteryProvider, AReferenceSavedInTheFutureIsNotTrusted) {
    Rig rig;
    rig.defaults.setDouble(BatteryProvider::referenceVoltageKey, 12.5);
    rig.defaults.setDouble(BatteryProvider::lastRemainingKey, 1000);
    rig.defaults.setInstant(BatteryProvider::savedAtKey, rig.clock.now().addingSeconds(3600));
    rig.relaunch();
    EXPECT_FALSE(rig.provider->referenceVoltage());
    rig.defaults.setInstant(BatteryProvider::savedAtKey, rig.clock.now().addingSeconds(-60));
    rig.defaults.setDouble(BatteryProvider::referenceVoltageKey, 0);
    rig.relaunch();
    EXPECT_FALSE(rig.provider->referenceVoltage());
}

// Design 0 gives no health block. Full above design caps at 100 %. 80.5 °C and −1 °C drop only the
// temperature. The raw maximum, when present, replaces nominal: 3850 / 5500 = 70 % and 3299 / 5500
// ≈ 59.98 %, shown as 59.
TEST(BatteryProvider, HealthEdges) {
    struct Case { PropertyDictionary changes; std::optional<double> percent; std::optional<double> celsius; const char* label; };
    const std::vector<Case> cases = {
        {{{"DesignCapacity", I{0}}}, std::nullopt, std::nullopt, ""},
        {{{"DesignCapacity", I{4000}}}, 100, 30.5, "Normal"},                 // full above design
        {{{"Temperature", I{8050}}}, 90, std::nullopt, "Normal"},
        {{{"AppleRawMaxCapacity", I{3850}}}, 70, 30.5, "Fair"},               // raw max wins over nominal
        {{{"AppleRawMaxCapacity", I{3299}}}, 59, 30.5, "Replace soon"},
        {{{"Temperature", I{-100}}}, 90, std::nullopt, "Normal"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Rig rig;
        for (const auto& [k, v] : cases[i].changes) rig.set(k, v);
        auto s = rig.fetch();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->health.has_value(), cases[i].percent.has_value()) << "case " << i;
        if (!s->health) continue;
        EXPECT_EQ(s->health->maxCapacityPercent, *cases[i].percent) << "case " << i;
        EXPECT_EQ(s->health->temperatureCelsius, cases[i].celsius) << "case " << i;
        EXPECT_EQ(s->health->conditionLabel, cases[i].label) << "case " << i;
    }
}

// Minutes are reported only while charging with FullyCharged explicitly false and a non-negative
// estimate. Integer and fractional minutes are both accepted.
TEST(BatteryProvider, TimeToFullOnlyWhileChargingAndNotFull) {
    struct Case { bool charging; std::optional<bool> full; PropertyValue minutes; std::optional<double> expected; };
    const std::vector<Case> cases = {
        {true, false, I{45}, 45.0},
        {true, false, 37.5, 37.5},
        {true, std::nullopt, I{45}, std::nullopt}, // a missing flag counts as full
        {true, true, I{45}, std::nullopt},
        {false, false, I{45}, std::nullopt},
        {true, false, I{-1}, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Rig rig;
        rig.set("IsCharging", cases[i].charging);
        // An unset optional removes the key, which the provider treats as full.
        rig.set("FullyCharged", cases[i].full ? std::optional<PropertyValue>(*cases[i].full) : std::nullopt);
        rig.sources.setDescription({{"Power Source State", "AC Power"}, {"Time to Full Charge", cases[i].minutes}});
        auto s = rig.fetch();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->timeToFullMin, cases[i].expected) << "case " << i;
    }
}

// "Battery Power" means on battery, while "AC Power" and "Off Line" mean not. A non-text or
// missing state leaves it unknown. The estimate in seconds becomes minutes independently, e.g.
// 5400 s is 90 min and 60 s is 1 min. The unlimited and unknown values and 0 give none.
TEST(BatteryProvider, PowerSourceStateAndTimeRemaining) {
    struct Case { PropertyDictionary description; double estimate; std::optional<bool> onBattery; std::optional<double> minutes; };
    const std::vector<Case> cases = {
        {{{"Power Source State", "Battery Power"}}, 5400, true, 90.0},
        {{{"Power Source State", "AC Power"}}, PowerSources::kTimeRemainingUnlimited, false, std::nullopt},
        {{{"Power Source State", "Off Line"}}, PowerSources::kTimeRemainingUnknown, false, std::nullopt},
        {{{"Power Source State", I{1}}}, 0, std::nullopt, std::nullopt},
        {{}, 60, std::nullopt, 1.0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Rig rig;
        rig.sources.setDescription(cases[i].description);
        rig.sources.setTimeRemaining(cases[i].estimate);
        auto s = rig.fetch();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->isOnBattery, cases[i].onBattery) << "case " << i;
        EXPECT_EQ(s->timeRemainingMin, cases[i].minutes) << "case " << i;
    }
}

// The name is trimmed of surrounding whitespace. Menu entry 2 is 20 V × 3.25 A = 65 W, both the
// best and the active profile since UsbHvcHvcIndex is 2. A NotChargingReason of 1 << 24 sets
// heldAtLimit.
TEST(BatteryProvider, AdapterRatingPassportAndCharger) {
    Rig rig;
    rig.sources.setOnBattery(false);
    rig.sources.setAdapterDetails(PropertyDictionary{
        {"Name", " 65W USB-C \n"}, {"Watts", I{65}}, {"UsbHvcHvcIndex", I{2}},
        {"UsbHvcMenu", PropertyValue::Array{PropertyDictionary{{"Index", I{1}}, {"MaxVoltage", I{5000}}, {"MaxCurrent", I{3000}}},
                                    PropertyDictionary{{"Index", I{2}}, {"MaxVoltage", I{20000}}, {"MaxCurrent", I{3250}}}}}});
    rig.set("ChargerData", PropertyDictionary{{"NotChargingReason", I{1 << 24}}, {"ChargerInhibitReason", I{0}}});
    auto s = rig.fetch();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->adapterWatts, 65);
    ASSERT_TRUE(s->adapterPassport);
    EXPECT_EQ(s->adapterPassport->name, "65W USB-C");
    EXPECT_EQ(s->adapterPassport->bestProfileWatts, 65);
    EXPECT_EQ(s->adapterPassport->activeProfileWatts, 65);
    ASSERT_TRUE(s->charger);
    EXPECT_TRUE(s->charger->has(ChargerReport::Bit::heldAtLimit));

    // Details without Watts and a ChargerData holding text leave the rating, passport and charger
    // report all absent.
    rig.sources.setAdapterDetails(PropertyDictionary{{"Name", "AC"}});
    rig.set("ChargerData", "garbage");
    s = rig.fetch();
    EXPECT_FALSE(s->adapterWatts);
    EXPECT_FALSE(s->adapterPassport);
    EXPECT_FALSE(s->charger);
}

// The loop, the sleep recorder and the night report read the one provider
// from different threads: the state stays consistent (run under the sanitizers).
TEST(BatteryProvider, ConcurrentReadersKeepTheHoldConsistent) {
    Rig rig;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&rig, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread's stamps are 1 s apart and offset by t ms, so readings from
                // different threads interleave and some arrive stamped before another thread's
                // latest.
                auto s = rig.provider->fetch(Instant::fromMillis(1'740'787'200'000 + i * 1000 + t), Uuid::random());
                ASSERT_TRUE(s);
                // Whatever order the readings land in, the held energy never exceeds the raw
                // energy.
                ASSERT_LE(*s->remainingWh, *s->rawRemainingWh + 1e-9);
            }
        });
    }
    // The raw capacity falls from 4000 to 3801 while the readers are running.
    for (int i = 0; i < 200; ++i) rig.set("AppleRawCurrentCapacity", I{4000 - i});
    for (auto& r : readers) r.join();
    EXPECT_DOUBLE_EQ(*rig.provider->lastRemainingMAh(), 3801);
}

} // namespace
