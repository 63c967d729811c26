/*
 * Checks BatteryTab on hand-built values: the page order with each page's title and symbol, which
 * rows get a value, the row texts under a pinned UTC locale, and when the verdict, bridge and
 * empty state show. The light and heavy sessions give the two ends of the life range, monthly
 * samples give the capacity history, and tabBattery stands for a battery known only through sysfs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BatteryPagesFixtures.h"
#include "core/analysis/BatteryLife.h"
#include "core/viewmodel/BatteryTab.h"

using namespace vantorel;
using namespace vantorel::battery_test;

namespace {

// A fixed now, so nothing that depends on age follows the real clock.
const Instant kTabNow = utc(2025, 6, 15, 20, 0);

// 5 W over an hour from 90 % to 80 %: ten hours a charge.
SessionSummary light(int day) { return session(utc(2025, 6, day, 9, 0), 3'600, 90, 80, 5); }
// 40 W over an hour from 90 % to 40 %: two hours a charge.
SessionSummary heavy(int day) { return session(utc(2025, 6, day, 14, 0), 3'600, 90, 40, 40); }

// What a Linux battery reports through sysfs: cycles, design and full
// capacity, and so the health; no lifetime temperatures, no charge bands,
// no rated cycle count.
BatteryBiography tabBattery() {
    BatteryBiography b;
    b.cycleCount = 312;
    b.designCapacity = 5000;
    b.nominalCapacity = 4512;
    b.measuredCapacity = 4512;
    b.healthPercent = 90.24;
    return b;
}

// canOpenConsumption defaults to true; only the bridge cases turn it off.
BatteryTab tab(BatteryBiography biography, std::vector<SessionSummary> sessions = {},
               std::vector<BatteryHealthSample> history = {}, bool canOpenConsumption = true) {
    BatteryTab t;
    t.biography = std::move(biography);
    t.sessions = std::move(sessions);
    t.healthHistory = std::move(history);
    t.now = kTabNow;
    t.canOpenConsumption = canOpenConsumption;
    return t;
}

} // namespace

TEST(BatteryTab, PagesTitlesAndSymbols) {
    // Seven pages from capacity to temperature; rows keeps this order and drops pages without a
    // value.
    ASSERT_EQ(BatteryTab::pages.size(), 7u);
    EXPECT_EQ(BatteryTab::pages.front(), BatteryPage::capacity);
    EXPECT_EQ(BatteryTab::pages.back(), BatteryPage::temperature);
    const struct {
        BatteryPage page;
        std::string title, symbol;
    } cases[] = {
        {BatteryPage::capacity, "Capacity", "chart.line.downtrend.xyaxis"},
        {BatteryPage::standing, "Is this normal?", "person.2"},
        {BatteryPage::life, "How long it lasts", "clock.arrow.circlepath"},
        {BatteryPage::resource, "Resource", "arrow.triangle.2.circlepath"},
        {BatteryPage::discharge, "How low it goes", "chart.xyaxis.line"},
        {BatteryPage::bands, "Charge habits", "battery.100percent.bolt"},
        {BatteryPage::temperature, "Temperature", "thermometer.medium"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatteryTab::title(c.page), c.title);
        EXPECT_EQ(BatteryTab::symbol(c.page), c.symbol);
    }
}

TEST(BatteryTab, RowsAreThePagesWithAValueInPageOrder) {
    ScopedLocale pin(kUTC);
    auto full = tabBattery();
    full.designCycleCount = 1000;
    full.minimumTemperature = 12;
    full.maximumTemperature = 41;
    full.averageTemperature = 31.46;
    // The last of the four bands holds 70, which the bands row reports as 70% of the time nearly
    // full.
    full.chargeHistogram = ChargeHistogram{{10, 10, 10, 70}};
    const auto t = tab(full, {light(12), heavy(13)}, monthly(utc(2025, 1, 5), {97, 93}));
    EXPECT_EQ(t.rows(kUTC), std::vector<BatteryPage>(BatteryTab::pages.begin(), BatteryTab::pages.end()));
    // Capacity reads 93 from the newest monthly sample, not the biography's 90.24.
    EXPECT_EQ(t.value(BatteryPage::capacity, kUTC), "93% of factory");
    EXPECT_EQ(t.value(BatteryPage::standing, kUTC), "above typical"); // 90 % at 312 cycles
    // The ends come from the light and heavy sessions: 10 % an hour lasts ten hours, 50 % an hour
    // lasts two.
    EXPECT_EQ(t.value(BatteryPage::life, kUTC), "2 hr – 10 hr");
    EXPECT_EQ(t.value(BatteryPage::resource, kUTC), "312 of 1000 cycles");
    EXPECT_EQ(t.value(BatteryPage::discharge, kUTC), "usually down to 60%");
    EXPECT_EQ(t.value(BatteryPage::bands, kUTC), "70% of the time nearly full");
    // The average of 31.46 shows with one decimal as 31.5.
    EXPECT_EQ(t.value(BatteryPage::temperature, kUTC), "usually 31.5 °C");
    EXPECT_TRUE(t.showsVerdict());
    EXPECT_TRUE(t.showsBridge(kUTC));
    EXPECT_FALSE(t.showsEmptyState(kUTC));
    EXPECT_EQ(t.verdictCard(kUTC).detail(kUTC),
              "It lasts from 2 hr to 10 hr, depending on what you put it through.");
}

TEST(BatteryTab, LinuxBatteryShowsOnlyWhatSysfsGives) {
    ScopedLocale pin(kUTC);
    const auto t = tab(tabBattery(), {}, monthly(utc(2025, 3, 1), {90.24}));
    // No rated cycle count, lifetime temperatures or charge bands: those rows are absent, not invented.
    EXPECT_EQ(t.rows(kUTC), (std::vector<BatteryPage>{BatteryPage::capacity, BatteryPage::standing}));
    EXPECT_EQ(t.value(BatteryPage::resource, kUTC), std::nullopt);
    EXPECT_EQ(t.value(BatteryPage::bands, kUTC), std::nullopt);
    EXPECT_EQ(t.value(BatteryPage::temperature, kUTC), std::nullopt);
    EXPECT_TRUE(t.showsVerdict());
    EXPECT_EQ(t.verdictCard(kUTC).headline(), "Battery is in good shape");
    // With no sessions there is no life range, and the detail text is absent.
    EXPECT_EQ(t.verdictCard(kUTC).detail(kUTC), std::nullopt);
}

TEST(BatteryTab, MissingPiecesAreLeftOut) {
    ScopedLocale pin(kUTC);
    BatteryBiography temperatureOnly;
    temperatureOnly.averageTemperature = 30;
    BatteryBiography cyclesOnly;
    cyclesOnly.cycleCount = 100;
    const struct {
        const char* what;
        BatteryTab tab;
        std::vector<BatteryPage> rows;
        bool verdict, bridge, empty;
    } cases[] = {
        {"history without biography facts: rows only", tab({}, {}, monthly(utc(2025, 1, 5), {95})),
         {BatteryPage::capacity}, false, false, false},
        {"no session fits a band: no life row, no bridge", tab(tabBattery(), {session(kTabNow, 300, 90, 89)}),
         {BatteryPage::standing, BatteryPage::discharge}, true, false, false},
        {"bands without a way to the consumption: no bridge, life row kept",
         tab(tabBattery(), {light(12)}, {}, false),
         {BatteryPage::standing, BatteryPage::life, BatteryPage::discharge}, true, false, false},
        {"one fact is enough for the verdict", tab(temperatureOnly), {}, true, false, false},
        {"cycles without a rated count: no resource row", tab(cyclesOnly), {}, true, false, false},
        {"nothing at all: the empty state", tab({}), {}, false, false, true},
    };
    // In the second case a 300 s session from 90 to 89 % fits no life band, so both the life row
    // and the bridge drop out; in the third the life row stays but the bridge needs
    // canOpenConsumption.
    for (const auto& c : cases) {
        EXPECT_EQ(c.tab.rows(kUTC), c.rows) << c.what;
        EXPECT_EQ(c.tab.showsVerdict(), c.verdict) << c.what;
        EXPECT_EQ(c.tab.showsBridge(kUTC), c.bridge) << c.what;
        EXPECT_EQ(c.tab.showsEmptyState(kUTC), c.empty) << c.what;
    }
}

TEST(BatteryTab, LifeRowIsOneTextWhenBothEndsReadTheSame) {
    ScopedLocale pin(kUTC);
    // 5 W and 15 W bands of 600 and 600.4 minutes: both read "10 hr".
    auto other = session(utc(2025, 6, 12, 15, 0), 3'602.4, 90, 80, 15.01);
    const auto t = tab(tabBattery(), {light(12), other});
    ASSERT_EQ(BatteryLife::bands(t.sessions, std::nullopt).size(), 2u);
    const auto spread = t.lifeBandSpread(kUTC);
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->first, spread->second);
    // Equal ends collapse the range to a single text rather than a range from 10 hr to 10 hr.
    EXPECT_EQ(t.lifeSpread(kUTC), "10 hr");
}

TEST(BatteryTab, CapacityRowIsTheNewestSampleWhateverTheHealthNow) {
    auto b = tabBattery();
    b.healthPercent = 99;
    const auto t = tab(b, {}, monthly(utc(2025, 1, 5), {98, 95, 88.7}));
    // 88.7 shows as 88, so the value is cut down rather than rounded, and the biography's 99 plays
    // no part.
    EXPECT_EQ(t.value(BatteryPage::capacity, kUTC), "88% of factory");
}
