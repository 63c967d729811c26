/*
 * Tests how wireless devices are classified by name, how each is built from one accessory registry
 * entry, how the device list uses paired names only with Bluetooth permission, and how readings
 * are remembered across runs. Fixture accessory and paired-device sources feed
 * WirelessDeviceProvider. WirelessDeviceMemory then merges its output with stored readings, drops
 * those a week old or more, and keeps the list as a JSON array under one preferences key. Every
 * age check is measured from the fixed instant kNow, so cutoffs are exact, and whole devices are
 * compared, so every field must match.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/platform/fixture/FixtureAccessorySource.h"
#include "core/platform/fixture/FixturePairedDevices.h"
#include "core/sensors/PairedDeviceNames.h"
#include "core/sensors/WirelessDevice.h"
#include "core/sensors/WirelessDeviceMemory.h"
#include "core/sensors/WirelessDeviceProvider.h"

using namespace vantorel;
using DeviceKind = WirelessDevice::Kind;

namespace {
// All age checks below are measured from this fixed instant, so no result depends on the real
// clock.
const Instant kNow = Instant::fromMillis(1'740'787'200'000);  // 2025-03-01T00:00:00Z

// Sets only the fields that the cases vary. Every other field keeps its default member value, so
// equality checks against these devices also compare those defaults.
WirelessDevice dev(std::string id, std::string name, std::int64_t percent, std::optional<Instant> at = std::nullopt,
                   DeviceKind kind = DeviceKind::mouse) {
    WirelessDevice d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.percent = percent;
    d.measuredAt = at;
    d.kind = kind;
    return d;
}

// Reduces a list to its ids so that an ordering assertion is a single vector comparison.
std::vector<std::string> ids(const std::vector<WirelessDevice>& list) {
    std::vector<std::string> out;
    for (const auto& d : list) out.push_back(d.id);
    return out;
}
} // namespace

// The rows show that connected takes the first result that is not other, trying hid, then gatt,
// then audio, so an unknown or empty name ends up as headphones. The three-word input row shows
// trackpad wins over mouse and keyboard, and the upper-case tablet row shows that matching ignores
// case.
TEST(WirelessDeviceKind, NameRules) {
    struct Case {
        const char* name;
        DeviceKind hid, gatt, audio, connected;
    } cases[] = {
        {"Magic Trackpad", DeviceKind::trackpad, DeviceKind::other, DeviceKind::headphones, DeviceKind::trackpad},
        {"Magic Mouse", DeviceKind::mouse, DeviceKind::other, DeviceKind::headphones, DeviceKind::mouse},
        {"Apple Keyboard", DeviceKind::keyboard, DeviceKind::other, DeviceKind::headphones, DeviceKind::keyboard},
        {"Work iPhone", DeviceKind::other, DeviceKind::phone, DeviceKind::headphones, DeviceKind::phone},
        {"Kid's IPAD", DeviceKind::other, DeviceKind::tablet, DeviceKind::headphones, DeviceKind::tablet},
        {"Smart Watch", DeviceKind::other, DeviceKind::watch, DeviceKind::headphones, DeviceKind::watch},
        {"AirPods Max", DeviceKind::other, DeviceKind::headphonesOverEar, DeviceKind::headphonesOverEar, DeviceKind::headphonesOverEar},
        {"AirPods Pro charging case", DeviceKind::other, DeviceKind::chargingCase, DeviceKind::chargingCase, DeviceKind::chargingCase},
        {"AirPods Pro", DeviceKind::other, DeviceKind::earbuds, DeviceKind::earbuds, DeviceKind::earbuds},
        {"Beats Studio Buds", DeviceKind::other, DeviceKind::headphones, DeviceKind::headphones, DeviceKind::headphones},
        {"Trackpad Mouse Keyboard", DeviceKind::trackpad, DeviceKind::other, DeviceKind::headphones, DeviceKind::trackpad},
        {"Garage Door", DeviceKind::other, DeviceKind::other, DeviceKind::headphones, DeviceKind::headphones},
        {"", DeviceKind::other, DeviceKind::other, DeviceKind::headphones, DeviceKind::headphones},
    };
    for (const auto& c : cases) {
        // Labels each failure with its name, since every row runs the same four expectations.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeviceKind::hid(c.name), c.hid);
        EXPECT_EQ(DeviceKind::gatt(c.name), c.gatt);
        EXPECT_EQ(DeviceKind::audio(c.name), c.audio);
        EXPECT_EQ(DeviceKind::connected(c.name), c.connected);
    }
}

TEST(WirelessDeviceKind, MembersAndRawValues) {
    EXPECT_EQ(DeviceKind(DeviceKind::mouse).symbol(), "magicmouse");
    EXPECT_EQ(DeviceKind(DeviceKind::trackpad).symbol(), "rectangle.and.hand.point.up.left");
    EXPECT_EQ(DeviceKind(DeviceKind::other).symbol(), "dot.radiowaves.left.and.right");
    int inputs = 0, sharing = 0;
    // Visits each integer value from mouse to other, which relies on the kinds being contiguous in
    // that range.
    for (int v = DeviceKind::mouse; v <= DeviceKind::other; ++v) {
        const DeviceKind k(static_cast<DeviceKind::Value>(v));
        // fromRawValue must invert rawValue for every kind.
        EXPECT_EQ(DeviceKind::fromRawValue(k.rawValue()), k);
        inputs += k.isInputDevice();
        sharing += k.canShareOverWiFi();
    }
    // Across all kinds, exactly three count as input devices and two can share over Wi-Fi; the
    // next two checks name that pair as phone and tablet.
    EXPECT_EQ(inputs, 3);
    EXPECT_EQ(sharing, 2);
    EXPECT_TRUE(DeviceKind(DeviceKind::phone).canShareOverWiFi());
    EXPECT_TRUE(DeviceKind(DeviceKind::tablet).canShareOverWiFi());
    // An unknown raw value and one that differs only in letter case both give nullopt, so raw
    // values must match exactly.
    EXPECT_EQ(DeviceKind::fromRawValue("tv"), std::nullopt);
    EXPECT_EQ(DeviceKind::fromRawValue("Mouse"), std::nullopt);
}

TEST(WirelessDeviceProvider, OneRegistryEntry) {
    // The table keys are lower-case while the entries carry upper-case addresses, so the lookup
    // must ignore address case. The second name differs from its product only in case.
    const PairedDeviceNames::Table names{{"ac:bc:32:7d:11:22", "Office Mouse"}, {"00:00:00:00:00:01", "magic mouse"}};
    const auto entry = [](std::initializer_list<std::pair<const std::string, PropertyValue>> kv) {
        return PropertyDictionary(kv);
    };
    struct Case {
        const char* what;
        PropertyDictionary p;
        std::optional<WirelessDevice> expected;
    };
    // The expected id keeps the entry's upper-case address, the paired name becomes the name and
    // the product moves to model. The entry's 55.9 percent must come out as 55, so a fraction is
    // cut off, not rounded.
    WirelessDevice renamed = dev("AC:BC:32:7D:11:22", "Office Mouse", 55);
    renamed.model = "Magic Mouse";
    // When the paired name equals the product apart from case, the paired spelling becomes the
    // name and no model is set.
    WirelessDevice sameName = dev("00:00:00:00:00:01", "magic mouse", 10);
    // With no address, the serial becomes the id. A usb transport marks the device as charging,
    // and 0 percent counts as a valid reading.
    WirelessDevice charging = dev("SN-1", "Magic Keyboard", 0, std::nullopt, DeviceKind::keyboard);
    charging.isCharging = true;
    // Percent must be a number in 0...100 and the product must not be blank after trimming;
    // otherwise device() gives nullopt. The id comes from the address, else the serial, else the
    // trimmed product.
    const Case cases[] = {
        {"101 is refused", entry({{"BatteryPercent", std::int64_t{101}}, {"Product", std::string("Magic Mouse")}}),
         std::nullopt},
        {"-1 is refused", entry({{"BatteryPercent", std::int64_t{-1}}, {"Product", std::string("Magic Mouse")}}),
         std::nullopt},
        {"text percent is refused", entry({{"BatteryPercent", std::string("50")}, {"Product", std::string("Mouse")}}),
         std::nullopt},
        {"blank product is refused", entry({{"BatteryPercent", std::int64_t{5}}, {"Product", std::string(" \t\n")}}),
         std::nullopt},
        {"no product is refused", entry({{"BatteryPercent", std::int64_t{5}}}), std::nullopt},
        {"trimmed product, id from the product",
         entry({{"BatteryPercent", std::int64_t{42}}, {"Product", std::string("  Magic Mouse\n")}}),
         dev("Magic Mouse", "Magic Mouse", 42)},
        {"paired name with the product as model; id keeps its case",
         entry({{"BatteryPercent", 55.9}, {"Product", std::string("Magic Mouse")},
                {"DeviceAddress", std::string("AC:BC:32:7D:11:22")}, {"SerialNumber", std::string("X")},
                {"Transport", std::string("Bluetooth")}}),
         renamed},
        {"paired name equal but for case: no model",
         entry({{"BatteryPercent", std::int64_t{10}}, {"Product", std::string("Magic Mouse")},
                {"DeviceAddress", std::string("00:00:00:00:00:01")}}),
         sameName},
        {"serial as id, usb transport charges, 0 percent kept",
         entry({{"BatteryPercent", std::int64_t{0}}, {"Product", std::string("Magic Keyboard")},
                {"SerialNumber", std::string("SN-1")}, {"Transport", std::string("usb")}}),
         charging},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WirelessDeviceProvider::device(c.p, names), c.expected);
    }
}

TEST(WirelessDeviceProvider, ListIsSortedStablyAndNamesNeedPermission) {
    // The provider holds these shared fixtures, so the test changes their contents between calls
    // to devices().
    auto accessories = std::make_shared<FixtureAccessorySource>();
    auto paired = std::make_shared<FixturePairedDevices>();
    // Paired names are trimmed before use, as the first device's expected name shows.
    paired->list = std::vector<PairedDeviceSource::PairedDevice>{
        {std::string("AA:00:00:00:00:01"), std::string("  Desk Trackpad \n")},
        {std::nullopt, std::string("No Address")},
        {std::string("AA:00:00:00:00:02"), std::string("   ")},
    };
    // The entry with no BatteryPercent is dropped. The lowest percent comes first, and the second
    // keyboard entry stays ahead of the first at equal percent, so ties keep source order rather
    // than name order.
    accessories->result = std::vector<PropertyDictionary>{
        {{"BatteryPercent", std::int64_t{50}}, {"Product", std::string("Keyboard B")}},
        {{"BatteryPercent", std::int64_t{20}}, {"Product", std::string("Magic Trackpad")},
         {"DeviceAddress", std::string("AA:00:00:00:00:01")}},
        {{"BatteryPercent", std::int64_t{50}}, {"Product", std::string("Keyboard A")}},
        {{"Product", std::string("No battery")}},
    };
    WirelessDeviceProvider provider(accessories, paired);
    auto list = provider.devices();
    EXPECT_EQ(ids(list), (std::vector<std::string>{"AA:00:00:00:00:01", "Keyboard B", "Keyboard A"}));
    EXPECT_EQ(list[0].name, "Desk Trackpad");
    EXPECT_EQ(list[0].model, "Magic Trackpad");
    EXPECT_EQ(list[0].kind, DeviceKind::trackpad);

    // For each authorization that does not grant access, the paired list must not be read at all.
    // The product then becomes the name and no model is set.
    for (auto denied : {BluetoothAuthorization::notDetermined, BluetoothAuthorization::restricted,
                        BluetoothAuthorization::denied}) {
        paired->allowed = denied;
        // Resets the counter on each pass so that each authorization is checked on its own.
        paired->reads = 0;
        list = provider.devices();
        EXPECT_EQ(list[0].name, "Magic Trackpad");
        EXPECT_EQ(list[0].model, std::nullopt);
        EXPECT_EQ(paired->reads, 0);
    }
    // With permission granted but no readable paired list, the name falls back to the product.
    paired->allowed = BluetoothAuthorization::allowedAlways;
    paired->list = std::nullopt;
    EXPECT_EQ(provider.devices()[0].name, "Magic Trackpad");

    // When the accessory read fails, devices() gives an empty list.
    accessories->result = std::nullopt;
    EXPECT_TRUE(provider.devices().empty());
}

// merge puts the current devices first, sorted by percent and then by name, followed by stored
// readings not seen now. Stored readings a week old or more are dropped.
TEST(WirelessDeviceMemory, MergeOrdersSeenNowFirstAndDropsStale) {
    const auto hoursAgo = [](double h) { return kNow.addingSeconds(-h * 3600); };
    // This reading is six days and 23 hours old, still within the week. The current reading with
    // the same id replaces it, but the model comes from this reading because the current one has
    // none.
    WirelessDevice remembered = dev("kbd", "Old Keyboard", 5, hoursAgo(6 * 24 + 23));
    remembered.model = "Magic Keyboard";
    // The cutoff is one week (604,800 s). A reading exactly that old is dropped while one a
    // millisecond younger stays, and future-dated and undated readings are kept.
    const std::vector<WirelessDevice> stored{
        remembered,
        dev("stale", "Exactly a week", 1, kNow.addingSeconds(-604800)),
        dev("almost", "A week less a millisecond", 2, kNow.addingMillis(-604'799'999)),
        dev("future", "Clock went back", 3, kNow.addingSeconds(3600)),
        dev("undated", "No date", 4),
    };
    const std::vector<WirelessDevice> current{
        dev("m2", "Magic Mouse", 80),
        dev("kbd", "Magic Keyboard", 60),
        dev("m1", "apple keyboard", 80),
    };
    const auto merged = WirelessDeviceMemory::merge(stored, current, kNow);
    EXPECT_EQ(ids(merged), (std::vector<std::string>{"kbd", "m1", "m2", "almost", "future", "undated"}));
    EXPECT_EQ(merged[0].model, "Magic Keyboard");  // taken from the remembered reading
    // A device seen now is stamped with the merge time, while a stored reading keeps its own time.
    EXPECT_EQ(merged[0].measuredAt, kNow);
    EXPECT_EQ(merged[3].measuredAt, kNow.addingMillis(-604'799'999));
}

// order compares percent first, so 10 comes before 11 whatever the names, and then compares
// lower-cased, Unicode-normalised names. Equal keys give false in both directions.
TEST(WirelessDeviceMemory, OrderComparesLowerCasedNormalisedNames) {
    EXPECT_TRUE(WirelessDeviceMemory::order(dev("a", "zzz", 10), dev("b", "aaa", 11)));
    EXPECT_TRUE(WirelessDeviceMemory::order(dev("a", "apple keyboard", 80), dev("b", "Magic Mouse", 80)));
    EXPECT_FALSE(WirelessDeviceMemory::order(dev("a", "Same", 80), dev("b", "same", 80)));
    // "É" precomposed and decomposed are the same name.
    EXPECT_FALSE(WirelessDeviceMemory::order(dev("a", "\xC3\x89" "cran", 5), dev("b", "E\xCC\x81" "cran", 5)));
    EXPECT_FALSE(WirelessDeviceMemory::order(dev("b", "E\xCC\x81" "cran", 5), dev("a", "\xC3\x89" "cran", 5)));
}

TEST(WirelessDeviceMemory, RememberRoundTripsThroughTheStoredForm) {
    MemoryPreferences prefs;
    WirelessDeviceMemory memory(prefs);
    // A key that has never been written reads as an empty list.
    EXPECT_TRUE(memory.remembered(kNow).empty());

    WirelessDevice buds = dev("0C1A-UUID", "AirPods Pro", 40, std::nullopt, DeviceKind::earbuds);
    buds.caseLevel = 90;
    buds.isCharging = true;
    // Neither device has a measuredAt, so remember stamps both with the given time.
    memory.remember({buds, dev("m", "Mouse", 70)}, kNow);

    const auto bytes = prefs.getBytes(WirelessDeviceMemory::kKey);
    ASSERT_TRUE(bytes);
    const auto json = parseJson(std::string(bytes->begin(), bytes->end()));
    ASSERT_TRUE(json && json->is_array());
    // Seconds since 2001-01-01: 2025-03-01 is 762,480,000 s later.
    EXPECT_DOUBLE_EQ((*json)[0]["measuredAt"].get<double>(), 762480000.0);
    // The kind is stored as its raw value string.
    EXPECT_EQ((*json)[0]["kind"], "earbuds");
    // Optionals with no value are left out of the stored object rather than written as null.
    EXPECT_FALSE((*json)[1].contains("model"));
    EXPECT_FALSE((*json)[1].contains("caseLevel"));

    const auto later = kNow.addingSeconds(3600);
    // An hour later is still within the week, so both readings come back.
    auto back = memory.remembered(later);
    // The read-back device equals the original only once its measuredAt is set to the remember
    // time, which must round-trip exactly.
    buds.measuredAt = kNow;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], buds);

    // A week after they were seen, the next remember drops them, even with nothing current.
    memory.remember({}, kNow.addingSeconds(604800));
    // Reading at the earlier kNow still gives nothing, so the stored list itself was rewritten,
    // not just filtered when read.
    EXPECT_TRUE(memory.remembered(kNow).empty());
    const auto emptied = prefs.getBytes(WirelessDeviceMemory::kKey);
    ASSERT_TRUE(emptied);
    // The emptied list is stored as an empty JSON array; the key is not removed.
    EXPECT_EQ(std::string(emptied->begin(), emptied->end()), "[]");
}

// Each text fails in one way: a missing field, an unknown kind, a string or fractional percent, a
// wrongly typed optional, a top level that is not an array, truncated JSON, undecodable bytes, or
// no text. The first two cases show that one bad element rejects the whole list.
TEST(WirelessDeviceMemory, UnreadableStoredListsReadAsEmptyAndStayUntouched) {
    const char* good = R"({"id":"a","name":"A","percent":5,"isCharging":false,"isCaseOnly":false,"kind":"mouse"})";
    const std::string cases[] = {
        std::string("[") + good + R"(,{"id":"b","name":"B","percent":5,"isCaseOnly":false,"kind":"mouse"}])",
        std::string("[") + good + R"(,{"id":"b","name":"B","percent":5,"isCharging":false,"isCaseOnly":false,"kind":"tv"}])",
        R"([{"id":"a","name":"A","percent":"5","isCharging":false,"isCaseOnly":false,"kind":"mouse"}])",
        R"([{"id":"a","name":"A","percent":5.5,"isCharging":false,"isCaseOnly":false,"kind":"mouse"}])",
        R"([{"id":"a","name":"A","percent":5,"isCharging":false,"isCaseOnly":false,"kind":"mouse","model":7}])",
        std::string("{\"a\":1}"),
        std::string("[") + good,
        std::string("[\"\xFF\xFE\"]"),
        std::string(),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        MemoryPreferences prefs;
        prefs.setBytes(WirelessDeviceMemory::kKey, Bytes(text.begin(), text.end()));
        WirelessDeviceMemory memory(prefs);
        EXPECT_TRUE(memory.remembered(kNow).empty());
        // A failed read must leave the stored bytes exactly as they were.
        EXPECT_EQ(prefs.getBytes(WirelessDeviceMemory::kKey), Bytes(text.begin(), text.end()));
    }
    // A stored list beyond the size cap is not parsed at all.
    MemoryPreferences prefs;
    std::string huge = std::string("[") + good;
    while (huge.size() <= WirelessDeviceMemory::kMaxStoredBytes) huge += std::string(",") + good;
    huge += "]";
    prefs.setBytes(WirelessDeviceMemory::kKey, Bytes(huge.begin(), huge.end()));
    EXPECT_TRUE(WirelessDeviceMemory(prefs).remembered(kNow).empty());
    // The stored form accepts null for an optional and a good list reads back.
    const std::string ok = R"([{"id":"a","name":"A","model":null,"percent":5,"isCharging":true,"isCaseOnly":false,"kind":"mouse"}])";
    prefs.setBytes(WirelessDeviceMemory::kKey, Bytes(ok.begin(), ok.end()));
    const auto list = WirelessDeviceMemory(prefs).remembered(kNow);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].isCharging);
    EXPECT_EQ(list[0].model, std::nullopt);
}
