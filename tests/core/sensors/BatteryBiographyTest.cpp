/*
 * Tests BatteryBiography::from, which turns a dictionary of battery controller properties into
 * optional fields. The tests cover capacities and health percentages, temperatures, the charge
 * histogram, the last shutdown, first use, lifetime months and faults. Values of the wrong type or
 * shape leave only their own field empty. The tests also check that read gives the empty biography
 * when a controller supplies nothing.
 */
#include <gtest/gtest.h>

#include "core/platform/fixture/FixtureBatteryController.h"
#include "core/sensors/BatteryBiography.h"

using namespace vantorel;

namespace {

using I = std::int64_t;

// Builds 28 little-endian 32-bit counters that all hold perCounter, 112 bytes in all.
Bytes histogramBlob(std::uint32_t perCounter) {
    Bytes b;
    for (int i = 0; i < 28; ++i)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(perCounter >> (8 * k)));
    return b;
}

// A complete property set; most expectations in ReadsEveryField derive from these numbers.
PropertyDictionary fullRaw() {
    return {{"CycleCount", I{321}},
            {"DesignCapacity", I{5000}},
            {"NominalChargeCapacity", I{4500}},
            {"AppleRawMaxCapacity", I{4400}},
            {"DateOfFirstUse", I{1'700'000'000}},
            {"DesignCycleCount9C", I{1000}},
            {"BatteryCellDisconnectCount", I{0}},
            {"LifetimeData", PropertyDictionary{{"MinimumTemperature", I{5}},
                                                {"MaximumTemperature", I{4210}},
                                                {"AverageTemperature", I{305}},
                                                {"TotalOperatingTime", I{2800}},
                                                {"TimeAtHighSoc", histogramBlob(100)}}},
            {"BatteryData", PropertyDictionary{{"DailyMaxSoc", I{96}}, {"DailyMinSoc", I{21}}}},
            {"BatteryShutdownReason", PropertyDictionary{{"ShutDownUISoc", I{12}},
                                                         {"ShutDownVoltage", I{10800}},
                                                         {"ShutDownTimestamp", I{1'720'000'000}},
                                                         {"ShutDownTemperature", I{2550}}}}};
}

TEST(BatteryBiography, ReadsEveryField) {
    auto b = BatteryBiography::from(fullRaw());
    EXPECT_EQ(b.cycleCount, 321);
    // Health is measured against design capacity: 4400 / 5000 = 88%.
    EXPECT_DOUBLE_EQ(*b.healthPercent, 88.0);
    EXPECT_EQ(b.designCapacity, 5000);
    EXPECT_EQ(b.nominalCapacity, 4500);
    EXPECT_EQ(b.measuredCapacity, 4400);
    // System health uses the nominal capacity instead: 4500 / 5000 = 90%.
    EXPECT_DOUBLE_EQ(*b.systemHealthPercent(), 90.0);
    EXPECT_DOUBLE_EQ(*b.minimumTemperature, 5.0);
    ASSERT_TRUE(b.averageTemperature);
    // Raw 4210 reads as 42.1, raw 305 as 30.5, and raw 5 stays 5.0.
    EXPECT_DOUBLE_EQ(*b.maximumTemperature, 42.1);
    EXPECT_DOUBLE_EQ(*b.averageTemperature, 30.5);
    EXPECT_EQ(b.totalOperatingHours, 2800);
    EXPECT_EQ(b.firstUsedAt, Instant::fromSeconds(1'700'000'000));
    EXPECT_EQ(b.designCycleCount, 1000);
    EXPECT_EQ(b.dailyMaxSoc, 96);
    EXPECT_EQ(b.dailyMinSoc, 21);
    ASSERT_TRUE(b.chargeHistogram);
    // 28 counters of 100 are expected to give four bands of 700; the 2800 in total matches
    // TotalOperatingTime.
    EXPECT_EQ(b.chargeHistogram->bandHours, (std::vector<I>{700, 700, 700, 700}));
    ASSERT_TRUE(b.lastShutdown);
    EXPECT_EQ(b.lastShutdown->displayedPercent, 12);
    EXPECT_FALSE(b.hasFault());
    EXPECT_TRUE(b.hasAnything());
    // Parsing the same properties twice must give equal biographies.
    EXPECT_EQ(b, BatteryBiography::from(fullRaw()));
}

TEST(BatteryBiography, NoControllerGivesEmpty) {
    FixtureBatteryController none(std::nullopt, false);
    auto b = BatteryBiography::read(none);
    EXPECT_EQ(b, BatteryBiography::empty());
    EXPECT_FALSE(b.hasAnything());
    EXPECT_FALSE(b.lifetimeMonths(Instant::fromSeconds(1'750'000'000)));
}

TEST(BatteryBiography, CapacityEdges) {
    auto raw = fullRaw();
    raw.erase("AppleRawMaxCapacity");
    auto b = BatteryBiography::from(raw);
    // Without a raw maximum, the measured capacity falls back to the nominal one, so both health
    // values become 90.
    EXPECT_EQ(b.measuredCapacity, b.nominalCapacity);
    EXPECT_EQ(b.healthPercent, b.systemHealthPercent());

    raw["AppleRawMaxCapacity"] = I{5200};
    // 5200 / 5000 gives 104; health is not capped at 100.
    EXPECT_DOUBLE_EQ(*BatteryBiography::from(raw).healthPercent, 104.0);

    // A design capacity given as text is rejected, and health, which depends on it, goes with it.
    raw["DesignCapacity"] = "5000"; // text, not an integer
    b = BatteryBiography::from(raw);
    EXPECT_FALSE(b.designCapacity);
    EXPECT_FALSE(b.healthPercent);
}

TEST(BatteryBiography, TemperatureConversions) {
    struct Case { std::optional<I> raw; std::optional<double> celsius; std::optional<double> allowingZero; };
    // The raw values 3050 and 305 both read as 30.5, while 30 reads as 30.0. Zero counts as no
    // reading, except in celsiusAllowingZero.
    const std::vector<Case> cases = {
        {3050, 30.5, 30.5}, {305, 30.5, 30.5}, {30, 30.0, 30.0}, {0, std::nullopt, 0.0},
        {-5, -5.0, -5.0},   {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatteryBiography::celsius(c.raw), c.celsius);
        EXPECT_EQ(BatteryBiography::celsiusAllowingZero(c.raw), c.allowingZero);
    }
    struct Avg { std::optional<double> avg, low, high, out; };
    // An average above the maximum or below the minimum is dropped. With no bounds, or with bounds
    // equal to it, the average is kept. Without an average there is no result.
    for (const auto& a : std::vector<Avg>{{35, std::nullopt, 30, std::nullopt},
                                          {35, std::nullopt, std::nullopt, 35},
                                          {35, 36, std::nullopt, std::nullopt},
                                          {35, 35, 35, 35},
                                          {std::nullopt, 1, 99, std::nullopt}})
        EXPECT_EQ(BatteryBiography::plausibleAverage(a.avg, a.low, a.high), a.out);
}

TEST(BatteryBiography, TopLevelLifetimeDataWinsOverTheNestedOne) {
    PropertyDictionary raw{{"LifetimeData", PropertyDictionary{{"TotalOperatingTime", I{10}}}},
                           {"BatteryData", PropertyDictionary{{"LifetimeData", PropertyDictionary{{"TotalOperatingTime", I{20}}}}}}};
    // The top-level LifetimeData is used even though BatteryData also holds one; the nested one
    // applies only once the top-level one is removed.
    EXPECT_EQ(BatteryBiography::from(raw).totalOperatingHours, 10);
    raw.erase("LifetimeData");
    EXPECT_EQ(BatteryBiography::from(raw).totalOperatingHours, 20);
}

TEST(BatteryBiography, FirstUseAndLifetimeMonths) {
    // Pins the locale and the time zone so that counting calendar months does not depend on the
    // machine running the test.
    ScopedLocale pin({"en_US", "Europe/Berlin"});
    const Instant now = Instant::fromSeconds(1'750'000'000);
    // Twenty-one days before now, less than one calendar month.
    const Instant threeWeeksAgo = now.addingSeconds(-21 * 86400);
    struct Case { std::optional<I> firstUse; std::optional<I> hours; std::optional<int> months; };
    const std::vector<Case> cases = {
        {threeWeeksAgo.wholeSeconds(), 1000, 1},           // calendar says 0, the hours say 1.37
        {threeWeeksAgo.wholeSeconds(), 500, std::nullopt},
        {now.addingSeconds(-400 * 86400).wholeSeconds(), std::nullopt, 13},
        {0, 2000, 2},                                       // 0 is no date of first use
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        PropertyDictionary raw;
        if (cases[i].firstUse) raw["DateOfFirstUse"] = *cases[i].firstUse;
        if (cases[i].hours) raw["LifetimeData"] = PropertyDictionary{{"TotalOperatingTime", *cases[i].hours}};
        auto b = BatteryBiography::from(raw);
        EXPECT_EQ(b.lifetimeMonths(now), cases[i].months) << "case " << i;
    }
    // A first-use date of 0 leaves firstUsedAt empty.
    EXPECT_FALSE(BatteryBiography::from({{"DateOfFirstUse", I{0}}}).firstUsedAt);
}

TEST(BatteryBiography, FaultsAndUnusableParts) {
    EXPECT_FALSE(BatteryBiography::from({{"BatteryCellDisconnectCount", I{0}}}).hasFault());
    // A nonzero PermanentFailureStatus, or a disconnect count above 0, counts as a fault.
    EXPECT_TRUE(BatteryBiography::from({{"PermanentFailureStatus", I{1}}}).hasFault());
    EXPECT_TRUE(BatteryBiography::from({{"BatteryCellDisconnectCount", I{2}}}).hasFault());

    auto raw = fullRaw();
    // A shutdown record holding only the displayed percentage is incomplete, so lastShutdown stays
    // empty.
    raw["BatteryShutdownReason"] = PropertyDictionary{{"ShutDownUISoc", I{12}}};
    (*const_cast<PropertyDictionary*>(findProperty(raw, "LifetimeData")->asDictionary()))["TimeAtHighSoc"] = Bytes(111, 1);
    auto b = BatteryBiography::from(raw);
    EXPECT_FALSE(b.lastShutdown);
    EXPECT_FALSE(b.chargeHistogram);
    // The remaining fields are still read when other parts are unusable.
    EXPECT_EQ(b.cycleCount, 321);
}

} // namespace
