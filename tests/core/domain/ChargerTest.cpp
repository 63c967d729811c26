/*
 * Tests how charger property dictionaries become a ChargerReport, how report bits and AC state map
 * to a ChargeHold, and how EnergyModeProvider derives the energy mode from power-mode flags or
 * from a profile state file under a root directory it is given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/domain/ChargeHold.h"
#include "core/domain/ChargerReport.h"
#include "core/domain/EnergyModeProvider.h"

using namespace vantorel;

TEST(ChargerReport, RequiredAndDefaultedKeys) {
    // NotChargingReason and ChargerInhibitReason are required, while the other keys have defaults,
    // such as charging current 0. A whole-number double such as 120.0 is accepted as 120.
    PropertyDictionary d{{"NotChargingReason", 0}, {"ChargerInhibitReason", 0}, {"SlowChargingReason", 4},
                         {"TimeChargingThermallyLimited", 120.0}};
    auto r = ChargerReport::from(&d);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->chargingCurrentMA, 0);
    EXPECT_EQ(r->slowChargingReason, 4);
    EXPECT_EQ(r->thermallyLimitedSeconds, 120);

    // from() fails when a required key is missing, when the dictionary is null, or when a value is
    // a string, a fraction, or outside the integer range.
    d.erase("ChargerInhibitReason");
    EXPECT_FALSE(ChargerReport::from(&d));
    EXPECT_FALSE(ChargerReport::from(nullptr));
    PropertyDictionary mistyped{{"NotChargingReason", "0"}, {"ChargerInhibitReason", 0}};
    EXPECT_FALSE(ChargerReport::from(&mistyped));
    PropertyDictionary fraction{{"NotChargingReason", 1.5}, {"ChargerInhibitReason", 0}};
    EXPECT_FALSE(ChargerReport::from(&fraction));
    PropertyDictionary huge{{"NotChargingReason", 1e300}, {"ChargerInhibitReason", 0}};
    EXPECT_FALSE(ChargerReport::from(&huge));
}

TEST(ChargeHold, DecodeTable) {
    struct Case {
        std::int64_t notCharging, inhibit;
        bool onAC;
        std::optional<ChargeHold> expect;
    };
    // A systemLimit hold needs AC power plus either bit 24 of the not-charging reason or bit 28 of
    // the inhibit reason. Bit 7 of the not-charging reason cancels the hold in both cases.
    const Case cases[] = {
        {(1 << 7) | (1 << 24), 0, true, std::nullopt},
        {1 << 24, 0, true, ChargeHold::systemLimit},
        {0, 1 << 28, true, ChargeHold::systemLimit},
        {1 << 7, 1 << 28, true, std::nullopt},
        {1 << 24, 0, false, std::nullopt},
        {0, 0, true, std::nullopt},
    };
    for (const auto& c : cases) {
        ChargerReport r{.notChargingReason = c.notCharging, .inhibitReason = c.inhibit};
        EXPECT_EQ(decodeChargeHold(r, c.onAC), c.expect) << c.notCharging << " " << c.inhibit << " " << c.onAC;
    }
    // With no report there is no hold.
    EXPECT_EQ(decodeChargeHold(std::nullopt, true), std::nullopt);
    // -1 has every bit set, so has() tests bits on the raw signed value, negative values included.
    ChargerReport negative{.notChargingReason = -1};
    EXPECT_TRUE(negative.has(ChargerReport::Bit::noHold));
}

TEST(EnergyMode, Rule) {
    const PropertyDictionary high{{"HighPowerMode", 1}};
    const PropertyDictionary both{{"LowPowerMode", 1}, {"HighPowerMode", 1}};
    const PropertyDictionary none{};
    const PropertyDictionary two{{"LowPowerMode", 2}};
    // When the boolean argument is true the result is low whatever the flags. Otherwise
    // LowPowerMode wins over HighPowerMode, and only the value 1 counts as set.
    EXPECT_EQ(EnergyModeProvider::mode(&high, true), EnergyMode::low);
    EXPECT_EQ(EnergyModeProvider::mode(&high, false), EnergyMode::high);
    EXPECT_EQ(EnergyModeProvider::mode(&both, false), EnergyMode::low);
    EXPECT_EQ(EnergyModeProvider::mode(nullptr, false), EnergyMode::automatic);
    EXPECT_EQ(EnergyModeProvider::mode(&none, false), EnergyMode::automatic);
    EXPECT_EQ(EnergyModeProvider::mode(&two, false), EnergyMode::automatic);
}

TEST(EnergyMode, ReadsTheProfileDaemonState) {
    // The process id makes the temporary root unique to this run; the root is removed at the end.
    const auto root = std::filesystem::temp_directory_path() / ("vantorel-energymode-" + std::to_string(::getpid()));
    const auto dir = root / "var/lib/power-profiles-daemon";
    std::filesystem::create_directories(dir);
    EnergyModeProvider provider(root);
    // With no state file the mode is automatic and profile() is empty, even with a true argument.
    EXPECT_EQ(provider.mode(true), EnergyMode::automatic); // no file
    EXPECT_FALSE(provider.profile(true));
    struct Case {
        const char* text;
        EnergyMode expect;
    };
    // Profile is read only inside the [State] section, and spaces around '=' are allowed.
    // power-saver maps to low, performance to high, and any other value or unreadable text to
    // automatic.
    const Case cases[] = {
        {"[State]\nDriver=platform_profile\nProfile=power-saver\n", EnergyMode::low},
        {"[State]\nProfile = performance\n", EnergyMode::high},
        {"[State]\nProfile=balanced\n", EnergyMode::automatic},
        {"[Other]\nProfile=power-saver\n", EnergyMode::automatic},
        {"garbage \x01\x02", EnergyMode::automatic},
    };
    for (const auto& c : cases) {
        // The temporary stream closes and flushes at the end of the statement, so each case fully
        // replaces the file before mode() reads it.
        std::ofstream(dir / "state.ini") << c.text;
        EXPECT_EQ(provider.mode(false), c.expect) << c.text;
    }
    std::filesystem::remove_all(root);
}
