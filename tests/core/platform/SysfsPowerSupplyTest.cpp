/*
 * Tests SysfsPowerSupply against recorded power_supply trees and small trees written per test. The
 * parameterised cases compare the property dictionary, the source description and the
 * time-remaining estimate for each recorded tree. The other tests cover USB-PD and mains adapter
 * details, skipping an empty battery bay, deriving the percentage from charges, and files that are
 * missing or are FIFOs. Dictionaries are compared through their PropertyJson form.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/platform/PropertyJson.h"
#include "core/platform/linux/SysfsPowerSupply.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

fs::path tree(const std::string& name) { return fs::path(VANTOREL_FIXTURES) / "power_supply" / name; }

using I = std::int64_t;

// properties is nullopt when no battery is found. timeRemaining is in seconds or one of the
// PowerSources sentinels.
struct TreeCase {
    std::string name;
    bool exists;
    std::optional<PropertyDictionary> properties;
    PropertyDictionary description;
    double timeRemaining;
};

const std::vector<TreeCase>& treeCases() {
    // For charge-unit, 2835 over 1250 gives 2.268 h, which is 8164.8 s and lies within 0.5 of
    // 8165. For no-power-now, 712000 × 12240000 / 1e6 = 8714880, and 33372000 over that is about
    // 3.829 h, or about 13786 s. For positive-current-discharging, 1725000 / 1432000 × 3600 is
    // about 4336.6 s.
    static const std::vector<TreeCase> cases = {
        {"charge-unit", true,
         PropertyDictionary{{"IsCharging", false}, {"FullyCharged", false}, {"CurrentCapacity", I{63}},
                            {"MaxCapacity", I{100}}, {"AppleRawCurrentCapacity", I{2835}},
                            {"NominalChargeCapacity", I{4500}}, {"DesignCapacity", I{4800}}, {"Voltage", I{7650}},
                            {"Amperage", I{-1250}}, {"CycleCount", I{212}}, {"Temperature", I{3120}}},
         {{"Power Source State", "Battery Power"}}, 8165.0},
        // µWh are turned into mAh at the design voltage (15.44 V), never the present one.
        {"energy-unit", true,
         PropertyDictionary{{"IsCharging", true}, {"FullyCharged", false}, {"CurrentCapacity", I{57}},
                            {"MaxCapacity", I{100}}, {"AppleRawCurrentCapacity", I{1871}},
                            {"NominalChargeCapacity", I{3282}}, {"DesignCapacity", I{3693}}, {"CapacityVoltage", I{15440}},
                            {"Voltage", I{16921}}, {"Amperage", I{1386}}, {"CycleCount", I{87}}},
         {{"Power Source State", "AC Power"}, {"Time to Full Charge", I{56}}}, PowerSources::kTimeRemainingUnlimited},
        // current_now instead of power_now; a positive magnitude while discharging.
        {"no-power-now", true,
         PropertyDictionary{{"IsCharging", false}, {"FullyCharged", false}, {"CurrentCapacity", I{81}},
                            {"MaxCapacity", I{100}}, {"AppleRawCurrentCapacity", I{2889}},
                            {"NominalChargeCapacity", I{3567}}, {"DesignCapacity", I{3899}},
                            {"CapacityVoltage", I{11550}}, {"Voltage", I{12240}},
                            {"Amperage", I{-712}}, {"CycleCount", I{340}}},
         {{"Power Source State", "Battery Power"}}, 33372000.0 / (712000.0 * 12240000.0 / 1e6) * 3600.0},
        {"positive-current-discharging", true,
         PropertyDictionary{{"IsCharging", false}, {"FullyCharged", false}, {"CurrentCapacity", I{44}},
                            {"MaxCapacity", I{100}}, {"AppleRawCurrentCapacity", I{1725}},
                            {"NominalChargeCapacity", I{3921}}, {"DesignCapacity", I{4325}}, {"Voltage", I{11102}},
                            {"Amperage", I{-1432}}, {"CycleCount", I{512}}},
         {{"Power Source State", "Battery Power"}}, 1725000.0 / 1432000.0 * 3600.0},
        // 104 % and a charge above full both read as full.
        {"capacity-over-100", true,
         PropertyDictionary{{"IsCharging", false}, {"FullyCharged", true}, {"CurrentCapacity", I{100}},
                            {"MaxCapacity", I{100}}, {"AppleRawCurrentCapacity", I{5000}},
                            {"NominalChargeCapacity", I{5000}}, {"DesignCapacity", I{5200}}, {"Voltage", I{13050}},
                            {"Amperage", I{0}}, {"CycleCount", I{45}}},
         {{"Power Source State", "AC Power"}}, PowerSources::kTimeRemainingUnlimited},
        {"cycle-count-zero", true,
         PropertyDictionary{{"IsCharging", false}, {"FullyCharged", false}, {"CurrentCapacity", I{80}},
                            {"MaxCapacity", I{100}}, {"AppleRawCurrentCapacity", I{3688}},
                            {"NominalChargeCapacity", I{4610}}, {"DesignCapacity", I{4830}}, {"Voltage", I{8290}},
                            {"Amperage", I{0}}},
         {{"Power Source State", "AC Power"}}, PowerSources::kTimeRemainingUnlimited},
        {"no-battery", false, std::nullopt, {}, PowerSources::kTimeRemainingUnlimited},
        // Only the status and the percentage survive; the unreadable adapter
        // leaves the battery's status to tell the source.
        {"garbage", true,
         PropertyDictionary{{"IsCharging", false}, {"FullyCharged", false}, {"CurrentCapacity", I{57}},
                            {"MaxCapacity", I{100}}},
         {{"Power Source State", "Battery Power"}}, PowerSources::kTimeRemainingUnknown},
        // Without a status file the offline adapter tells the direction.
        {"missing-files", true, PropertyDictionary{{"IsCharging", false}}, {{"Power Source State", "Battery Power"}},
         PowerSources::kTimeRemainingUnknown},
    };
    return cases;
}

class RecordedTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(RecordedTree, ReadsAsTheControllerWould) {
    const auto& c = GetParam();
    SysfsPowerSupply sysfs(tree(c.name));
    EXPECT_EQ(sysfs.exists(), c.exists);
    auto props = sysfs.properties();
    ASSERT_EQ(props.has_value(), c.properties.has_value());
    if (props) {
        // UpdateTime must be a number but changes from run to run, so it is erased before the
        // dictionaries are compared.
        EXPECT_TRUE(numberProperty(*props, "UpdateTime"));
        props->erase("UpdateTime");
        // The indented dumps give a line-per-key difference when a property disagrees.
        EXPECT_EQ(PropertyJson::encode(*props).dump(1), PropertyJson::encode(*c.properties).dump(1));
    }
    EXPECT_EQ(PropertyJson::encode(sysfs.sourceDescription()).dump(), PropertyJson::encode(c.description).dump());
    EXPECT_NEAR(sysfs.timeRemainingEstimate(), c.timeRemaining, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Trees, RecordedTree, ::testing::ValuesIn(treeCases()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

TEST(SysfsAdapter, UsbPdChargerGivesRatingProfilesAndActiveProfile) {
    SysfsPowerSupply sysfs(tree("energy-unit"));
    auto d = sysfs.externalAdapterDetails();
    ASSERT_TRUE(d);
    EXPECT_EQ(*stringProperty(*d, "Name"), "ucsi-source-psy-USBC000:001");
    EXPECT_EQ(integerProperty(*d, "Watts"), 65);
    EXPECT_EQ(integerProperty(*d, "UsbHvcHvcIndex"), 4);
    // findProperty is null-checked before asArray, so a missing menu fails the ASSERT instead of
    // crashing.
    auto* menu = findProperty(*d, "UsbHvcMenu") ? findProperty(*d, "UsbHvcMenu")->asArray() : nullptr;
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->size(), 5u);
    // The fifth menu entry carries Index 5 together with its voltage and current limits.
    const auto& pps = *(*menu)[4].asDictionary();
    EXPECT_EQ(integerProperty(pps, "Index"), 5);
    EXPECT_EQ(integerProperty(pps, "MaxVoltage"), 11000);
    EXPECT_EQ(integerProperty(pps, "MaxCurrent"), 5000);
}

TEST(SysfsAdapter, NoAdapterOnBatteryAndNoFiguresOnPlainMains) {
    EXPECT_FALSE(SysfsPowerSupply(tree("charge-unit")).externalAdapterDetails());
    // ACPI mains says only "online": a name, but no rating to give.
    auto d = SysfsPowerSupply(tree("capacity-over-100")).externalAdapterDetails();
    ASSERT_TRUE(d);
    EXPECT_EQ(*stringProperty(*d, "Name"), "AC");
    EXPECT_FALSE(integerProperty(*d, "Watts"));
    // The garbage tree's adapter cannot be read, so no details are given.
    EXPECT_FALSE(SysfsPowerSupply(tree("garbage")).externalAdapterDetails());
}

class TempTree {
public:
    TempTree() {
        char tmpl[] = "/tmp/vantorel-sysfs-XXXXXX";
        root_ = mkdtemp(tmpl);
    }
    ~TempTree() { fs::remove_all(root_); }
    void write(const std::string& rel, const std::string& text) {
        auto p = root_ / "class" / "power_supply" / rel;
        fs::create_directories(p.parent_path());
        // The trailing newline matches how sysfs attribute files end.
        std::ofstream(p) << text << "\n";
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

TEST(SysfsBattery, AnEmptyBayIsSkippedForTheNextBattery) {
    TempTree t;
    t.write("BAT0/type", "Battery");
    // present=0 marks BAT0's bay as empty, so the reading comes from BAT1.
    t.write("BAT0/present", "0");
    t.write("BAT1/type", "Battery");
    t.write("BAT1/status", "Discharging");
    t.write("BAT1/capacity", "42");
    SysfsPowerSupply sysfs(t.root());
    ASSERT_TRUE(sysfs.exists());
    EXPECT_EQ(integerProperty(*sysfs.properties(), "CurrentCapacity"), 42);
}

TEST(SysfsBattery, WithoutCapacityThePercentageComesFromTheCharges) {
    TempTree t;
    t.write("BAT0/type", "Battery");
    t.write("BAT0/status", "Charging");
    t.write("BAT0/charge_now", "2000000");
    t.write("BAT0/charge_full", "4000000");
    t.write("BAT0/current_now", "-900000"); // a driver that signs the wrong way while charging
    auto p = SysfsPowerSupply(t.root()).properties();
    ASSERT_TRUE(p);
    // With no capacity file, charge_now 2000000 and charge_full 4000000 become 2000 and 4000. The
    // amperage is taken as +900 because the status says Charging, whatever the sign of
    // current_now.
    EXPECT_EQ(integerProperty(*p, "CurrentCapacity"), 2000);
    EXPECT_EQ(integerProperty(*p, "MaxCapacity"), 4000);
    EXPECT_EQ(integerProperty(*p, "Amperage"), 900);
}

TEST(SysfsBattery, MissingRootAndFifoAttributesAreAbsentNotFatal) {
    // A root that does not exist gives empty results from every query rather than failing.
    SysfsPowerSupply none("/nonexistent/vantorel");
    EXPECT_FALSE(none.exists());
    EXPECT_FALSE(none.properties());
    EXPECT_TRUE(none.sourceDescription().empty());
    EXPECT_FALSE(none.externalAdapterDetails());

    TempTree t;
    t.write("BAT0/type", "Battery");
    t.write("BAT0/status", "Discharging");
    t.write("BAT0/capacity", "50");
    // voltage_now becomes a named pipe. The reader leaves it out of the properties and still
    // reports the rest.
    ASSERT_EQ(::mkfifo((t.root() / "class/power_supply/BAT0/voltage_now").c_str(), 0600), 0);
    auto p = SysfsPowerSupply(t.root()).properties();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->contains("Voltage"));
}

} // namespace
