/*
 * Checks the domain parsers that turn property dictionaries or raw bytes into adapter, shutdown,
 * charge-histogram and load values. Each test first feeds well-formed input. It then feeds
 * malformed, out-of-range or overflowing input and pins which inputs yield a value and which yield
 * nothing. The helpers build menu entries and byte blobs in the shapes the parsers read.
 */
#include <gtest/gtest.h>

#include "core/domain/AdapterPassport.h"
#include "core/domain/BatteryShutdown.h"
#include "core/domain/ChargeHistogram.h"
#include "core/domain/MachineLoad.h"

#include <cmath>
#include <limits>

using namespace vantorel;

namespace {
// A nullopt voltage or current leaves that key out of the dictionary, modelling a profile that
// lacks the field.
PropertyValue profile(std::int64_t index, std::optional<std::int64_t> mv, std::optional<std::int64_t> ma) {
    PropertyDictionary d{{"Index", index}};
    if (mv) d["MaxVoltage"] = *mv;
    if (ma) d["MaxCurrent"] = *ma;
    return d;
}
} // namespace

TEST(AdapterPassport, NameWattsAndManufacturer) {
    // Trimming removes spaces, newlines, tabs and U+00A0 at both ends of the name. A manufacturer
    // made only of spaces becomes absent. With no menu keys, both profile wattages stay absent.
    auto p = AdapterPassport::from({{"Name", " \n 96W USB-C\u00A0\t"}, {"Watts", 96}, {"Manufacturer", "  "}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "96W USB-C");
    EXPECT_EQ(p->watts, 96);
    EXPECT_EQ(p->manufacturer, std::nullopt);
    EXPECT_EQ(p->bestProfileWatts, std::nullopt);
    EXPECT_EQ(p->activeProfileWatts, std::nullopt);

    auto m = AdapterPassport::from({{"Name", "A"}, {"Watts", 30.0}, {"Manufacturer", " Maker "}});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->manufacturer, "Maker");

    // Rejected inputs are a blank name, watts that are zero, negative, fractional, NaN or 1e30, a
    // name that is not a string, and no name at all.
    EXPECT_FALSE(AdapterPassport::from({{"Name", "   "}, {"Watts", 96}}));
    EXPECT_FALSE(AdapterPassport::from({{"Name", "A"}, {"Watts", 0}}));
    EXPECT_FALSE(AdapterPassport::from({{"Name", "A"}, {"Watts", -5}}));
    EXPECT_FALSE(AdapterPassport::from({{"Name", "A"}, {"Watts", 96.5}}));
    EXPECT_FALSE(AdapterPassport::from({{"Name", "A"}, {"Watts", std::numeric_limits<double>::quiet_NaN()}}));
    EXPECT_FALSE(AdapterPassport::from({{"Name", "A"}, {"Watts", 1e30}}));
    EXPECT_FALSE(AdapterPassport::from({{"Name", 5}, {"Watts", 96}}));
    EXPECT_FALSE(AdapterPassport::from({{"Watts", 96}}));
}

TEST(AdapterPassport, Profiles) {
    const PropertyValue::Array menu{profile(0, 5000, 3000), profile(1, 9000, 3000), profile(2, 20000, 4990)};
    // A profile's wattage is mV × mA / 1'000'000, which gives 15, 27 and 99.8 W here; the expected
    // 100 is the third of these rounded.
    EXPECT_EQ(AdapterPassport::bestProfile(&menu), 100); // 99.8 rounds to 100
    // Index 1 matches the entry whose Index field is 1, and 9000 mV × 3000 mA = 27 W; an index
    // that no entry carries, or no index at all, gives nothing.
    EXPECT_EQ(AdapterPassport::profileWatts(1, &menu), 27);
    EXPECT_EQ(AdapterPassport::profileWatts(7, &menu), std::nullopt);
    EXPECT_EQ(AdapterPassport::profileWatts(std::nullopt, &menu), std::nullopt);
    EXPECT_EQ(AdapterPassport::bestProfile(nullptr), std::nullopt);

    // The matching profile lacks a current: absent, no later profile tried.
    const PropertyValue::Array broken{profile(0, 5000, 3000), profile(1, 9000, std::nullopt), profile(1, 9000, 3000)};
    auto p = AdapterPassport::from({{"Name", "A"}, {"Watts", 60}, {"UsbHvcMenu", broken}, {"UsbHvcHvcIndex", 1}});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->activeProfileWatts, std::nullopt);
    // The best-profile search passes over the entry without a current and still finds 27 W, while
    // the active lookup stops at that entry.
    EXPECT_EQ(p->bestProfileWatts, 27);

    // Halves go away from zero: 5000 mV × 2500 mA = 12.5 W -> 13.
    const PropertyValue::Array half{profile(0, 5000, 2500)};
    EXPECT_EQ(AdapterPassport::bestProfile(&half), 13);

    // A menu holding anything but dictionaries is no menu.
    const PropertyValue::Array mixed{profile(0, 5000, 3000), PropertyValue(3)};
    // One entry that is not a dictionary voids the whole menu, even its valid 15 W first profile.
    auto q = AdapterPassport::from({{"Name", "A"}, {"Watts", 60}, {"UsbHvcMenu", mixed}, {"UsbHvcHvcIndex", 0}});
    ASSERT_TRUE(q);
    EXPECT_EQ(q->bestProfileWatts, std::nullopt);
    EXPECT_EQ(q->activeProfileWatts, std::nullopt);

    // Absurd values never overflow an integer.
    const PropertyValue::Array absurd{profile(0, INT64_MAX, INT64_MAX)};
    // INT64_MAX × INT64_MAX gives nothing, not a wrapped wattage.
    EXPECT_EQ(AdapterPassport::bestProfile(&absurd), std::nullopt);
}

TEST(BatteryShutdown, ParsesAndRejects) {
    // Millivolts become volts, so 11540 gives 11.54, and the timestamp is read as seconds and
    // turned into milliseconds. A missing temperature reads as 0.
    auto s = BatteryShutdown::from(
        {{"ShutDownUISoc", 12}, {"ShutDownVoltage", 11540}, {"ShutDownTimestamp", 1'700'000'000}});
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->packVolts, 11.54);
    EXPECT_EQ(s->temperatureCelsius, 0);
    EXPECT_EQ(s->happenedAt, Instant::fromMillis(1'700'000'000'000));
    EXPECT_TRUE(s->wasUnexpected());

    // Temperature is given in hundredths of a degree, so 3125 gives 31.25 °C. Shutdowns at 0 % and
    // at 9 % are not counted as unexpected, while one at 12 % is.
    auto warm = BatteryShutdown::from(
        {{"ShutDownUISoc", 0}, {"ShutDownVoltage", 1}, {"ShutDownTimestamp", 1}, {"ShutDownTemperature", 3125}});
    ASSERT_TRUE(warm);
    EXPECT_DOUBLE_EQ(warm->temperatureCelsius, 31.25);
    EXPECT_FALSE(warm->wasUnexpected());

    // Each of these fails: a percent of 101 or −1, a zero voltage, no timestamp, a fractional or
    // string percent, and INT64_MAX seconds, which cannot be expressed in int64 milliseconds.
    const PropertyDictionary bad[] = {
        {{"ShutDownUISoc", 101}, {"ShutDownVoltage", 11540}, {"ShutDownTimestamp", 1}},
        {{"ShutDownUISoc", -1}, {"ShutDownVoltage", 11540}, {"ShutDownTimestamp", 1}},
        {{"ShutDownUISoc", 12}, {"ShutDownVoltage", 0}, {"ShutDownTimestamp", 1}},
        {{"ShutDownUISoc", 12}, {"ShutDownVoltage", 11540}},
        {{"ShutDownUISoc", 12.5}, {"ShutDownVoltage", 11540}, {"ShutDownTimestamp", 1}},
        {{"ShutDownUISoc", "12"}, {"ShutDownVoltage", 11540}, {"ShutDownTimestamp", 1}},
        {{"ShutDownUISoc", 12}, {"ShutDownVoltage", 11540}, {"ShutDownTimestamp", INT64_MAX}},
    };
    for (const auto& d : bad) EXPECT_FALSE(BatteryShutdown::from(d));
    auto nine = BatteryShutdown::from({{"ShutDownUISoc", 9}, {"ShutDownVoltage", 1}, {"ShutDownTimestamp", 1}});
    EXPECT_FALSE(nine->wasUnexpected());
}

TEST(BatteryShutdown, Freshness) {
    BatteryShutdown s{.happenedAt = Instant::fromMillis(1'700'000'000'000)};
    // Fresh covers ages from zero up to, but not including, 2'592'000 s (30 days). A shutdown 60 s
    // after the given now is not fresh.
    EXPECT_TRUE(s.isFresh(s.happenedAt.addingSeconds(29 * 86400)));
    EXPECT_FALSE(s.isFresh(s.happenedAt.addingSeconds(2'592'000)));
    EXPECT_FALSE(s.isFresh(s.happenedAt.addingSeconds(-60)));
    EXPECT_TRUE(s.isFresh(s.happenedAt));
}

namespace {
// Writes each of the 28 counters least significant byte first, 112 bytes in all.
Bytes blob(const std::array<std::uint32_t, 28>& counters) {
    Bytes b;
    for (auto c : counters)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(c >> (8 * k)));
    return b;
}
} // namespace

// The counters group into four bands of seven. Band 0 is c[0]..c[6], so it sums to 0x01020304 + 1.
// c[7], c[20] and c[27] fall in bands 1, 2 and 3.
TEST(ChargeHistogram, ReadsLittleEndianBands) {
    std::array<std::uint32_t, 28> c{};
    c[0] = 0x01020304; // little-endian bytes 04 03 02 01
    c[6] = 1;
    c[7] = 10;
    c[20] = 20;
    c[27] = 0xFFFFFFFF;
    const Bytes b = blob(c);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    const std::int64_t total = 0x01020305LL + 10 + 20 + 0xFFFFFFFFLL;
    auto h = ChargeHistogram::from(b, total);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->bandHours, (std::vector<std::int64_t>{0x01020305, 10, 20, 0xFFFFFFFF}));

    // Seven full counters in one band still sum without wrapping.
    std::array<std::uint32_t, 28> full{};
    // The sum of band 3, 7 × 0xFFFFFFFF, needs more than 32 bits.
    for (int i = 21; i < 28; ++i) full[i] = 0xFFFFFFFF;
    auto big = ChargeHistogram::from(blob(full), 7 * 0xFFFFFFFFLL);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->bandHours[3], 7 * 0xFFFFFFFFLL);
}

// The counters total 280. Given hours 2 off in either direction pass and hours 3 off fail, as do
// zero, negative or absent hours.
TEST(ChargeHistogram, OnePercentRuleAndShortBlobs) {
    std::array<std::uint32_t, 28> c{};
    c[3] = 200;
    c[10] = 80; // total 280
    struct Case {
        std::optional<std::int64_t> hours;
        bool accepted;
    };
    const Case cases[] = {{282, true}, {283, false}, {280, true}, {278, true}, {277, false}, {0, false}, {-5, false},
                          {std::nullopt, false}};
    for (const auto& k : cases) EXPECT_EQ(ChargeHistogram::from(blob(c), k.hours).has_value(), k.accepted);

    // With 1000 hours counted, a difference of 10 still passes and a difference of 11 fails.
    std::array<std::uint32_t, 28> thousand{};
    thousand[0] = 1000;
    EXPECT_TRUE(ChargeHistogram::from(blob(thousand), 1010));
    EXPECT_FALSE(ChargeHistogram::from(blob(thousand), 1011));

    // Only a blob of exactly 112 bytes is read: one byte short or one byte over fails, as does no
    // blob at all.
    Bytes shortBlob = blob(c);
    shortBlob.pop_back();
    EXPECT_FALSE(ChargeHistogram::from(shortBlob, 280));
    Bytes longBlob = blob(c);
    longBlob.push_back(0);
    EXPECT_FALSE(ChargeHistogram::from(longBlob, 280));
    EXPECT_FALSE(ChargeHistogram::from(std::nullopt, 280));
    EXPECT_FALSE(ChargeHistogram::from(blob({}), 280)); // all zero
    EXPECT_FALSE(ChargeHistogram::from(blob(c), INT64_MAX));
}

TEST(MachineLoad, Bounds) {
    EXPECT_EQ(MachineLoad::watts(31, 30), 1.0);
    EXPECT_EQ(MachineLoad::watts(210, 30), 180.0);
    EXPECT_EQ(MachineLoad::watts(30.5, 30), std::nullopt);
    EXPECT_EQ(MachineLoad::watts(211, 30), std::nullopt);
    EXPECT_EQ(MachineLoad::watts(20, -10), 30.0);
    EXPECT_EQ(MachineLoad::watts(std::nullopt, 1), std::nullopt);
    EXPECT_EQ(MachineLoad::watts(1, std::nullopt), std::nullopt);
    EXPECT_EQ(MachineLoad::watts(std::numeric_limits<double>::quiet_NaN(), 1), std::nullopt);
}
