/*
 * Tests DisplayState's derived values and the sources that fill it. brightnessBucket maps
 * backlight over maximum onto 0 to 9, clamping at both ends, and gives -1 when either value is
 * missing or non-finite or the maximum is 0; for example, 72/100 is 0.72 and gives 7. key() joins
 * whether any external display is present, the bucket and whether the display is on with '|', and
 * regressionKey() leaves the last part out. DisplayStateProvider copies a DisplaySource's
 * backlight, power and external count, and SysfsDisplaySource reads them from recorded sysfs
 * trees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/platform/fixture/FixtureDisplaySource.h"
#include "core/platform/linux/SysfsDisplaySource.h"
#include "core/sensors/DisplayState.h"
#include "core/sensors/DisplayStateProvider.h"

using namespace vantorel;

namespace {
const std::string kDisplayFixtures = std::string(VANTOREL_FIXTURES) + "/devices/";

// Builds a state field by field so expected values can be compared whole.
DisplayState state(std::optional<double> value, std::optional<double> max, bool on, int external) {
    DisplayState s;
    s.backlightMicroAmps = value;
    s.backlightMaxMicroAmps = max;
    s.isDisplayOn = on;
    s.externalDisplayCount = external;
    return s;
}
} // namespace

TEST(DisplayState, BucketsAndKeys) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        DisplayState s;
        int bucket;
        const char* key;
        const char* regressionKey;
        bool unfamiliar;
    } cases[] = {
        {"0.72 awake, no external", state(72, 100, true, 0), 7, "false|7|true", "false|7", false},
        {"0.72 asleep", state(72, 100, false, 0), 7, "false|7|false", "false|7", false},
        {"value = max is 9, not 10", state(500, 500, true, 0), 9, "false|9|true", "false|9", false},
        {"above max still 9", state(900, 500, true, 0), 9, "false|9|true", "false|9", false},
        {"zero", state(0, 500, true, 0), 0, "false|0|true", "false|0", false},
        {"negative gives 0", state(-20, 500, true, 0), 0, "false|0|true", "false|0", false},
        {"0.35 is 3", state(35, 100, true, 0), 3, "false|3|true", "false|3", false},
        {"no backlight, one external", state(std::nullopt, std::nullopt, true, 1), -1, "true|-1|true", "true|-1", true},
        {"two externals read as one", state(72, 100, true, 2), 7, "true|7|true", "true|7", true},
        {"max 0", state(5, 0, true, 0), -1, "false|-1|true", "false|-1", false},
        {"value but no max", state(5, std::nullopt, true, 0), -1, "false|-1|true", "false|-1", false},
        {"NaN value", state(nan, 100, true, 0), -1, "false|-1|true", "false|-1", false},
        {"infinite value", state(inf, 100, true, 0), -1, "false|-1|true", "false|-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.s.brightnessBucket(), c.bucket);
        EXPECT_EQ(c.s.key(), c.key);
        EXPECT_EQ(c.s.regressionKey(), c.regressionKey);
        // In every case here, isUnfamiliar is true exactly when an external display is present.
        EXPECT_EQ(c.s.isUnfamiliar(), c.unfamiliar);
    }
}

TEST(DisplayState, ProviderReadsThePartsOfItsSource) {
    FixtureDisplaySource source;
    source.panel = DisplaySource::Backlight{72, 100};
    EXPECT_EQ(DisplayStateProvider::current(source), state(72, 100, true, 0));
    source.panel = DisplaySource::Backlight{3, 0};  // a maximum of 0 is no reading
    source.displayOn = false;
    source.externalDisplays = 2;
    // The zero maximum drops both backlight values, while the power state and the external count
    // pass through unchanged.
    EXPECT_EQ(DisplayStateProvider::current(source), state(std::nullopt, std::nullopt, false, 2));
}

TEST(DisplayState, RecordedSysfsTrees) {
    struct Case {
        const char* tree;
        std::optional<double> value, max;
        bool on;
        int external;
        const char* key;
    } cases[] = {
        // Firmware interface with max 0 is skipped; platform wins over raw.
        {"sys-desk", 72, 100, true, 2, "true|7|true"},
        // brightness used when actual_brightness is missing.
        {"sys-panel", 120000, 120000, true, 0, "false|9|true"},
        {"sys-blanked", 0, 255, false, 0, "false|0|false"},
        // A disabled DSI panel is neither awake nor external; the monitor is both.
        {"sys-lid-closed", 5, 10, true, 1, "true|5|true"},
        // Without DRM the panel's bl_power tells that it is powered down.
        {"sys-no-drm", 7, 7, false, 0, "false|9|false"},
        {"sys-empty", std::nullopt, std::nullopt, true, 0, "false|-1|true"},
        {"no-such-tree", std::nullopt, std::nullopt, true, 0, "false|-1|true"},
    };
    // A tree that does not exist yields the defaults: no backlight, display on, no externals.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        SysfsDisplaySource source(kDisplayFixtures + c.tree);
        const auto s = DisplayStateProvider::current(source);
        EXPECT_EQ(s, state(c.value, c.max, c.on, c.external));
        EXPECT_EQ(s.key(), c.key);
    }
}

TEST(DisplayState, ConnectorTypesFromEntryNames) {
    // The card prefix up to the first '-' and the trailing connector index are removed; a name
    // with nothing after the prefix gives nothing.
    EXPECT_EQ(SysfsDisplaySource::connectorType("card0-eDP-1"), "eDP");
    EXPECT_EQ(SysfsDisplaySource::connectorType("card1-HDMI-A-2"), "HDMI-A");
    EXPECT_EQ(SysfsDisplaySource::connectorType("card0"), std::nullopt);
    EXPECT_EQ(SysfsDisplaySource::connectorType("renderD128"), std::nullopt);
    EXPECT_EQ(SysfsDisplaySource::connectorType("card0-"), std::nullopt);
    // Of the types shown, only eDP, LVDS and DSI count as built-in.
    for (const char* t : {"eDP", "LVDS", "DSI"}) EXPECT_TRUE(SysfsDisplaySource::isBuiltInType(t));
    for (const char* t : {"DP", "HDMI-A", "DVI-D", "VGA", "Virtual"}) EXPECT_FALSE(SysfsDisplaySource::isBuiltInType(t));
}
