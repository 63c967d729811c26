/*
 * Tests the battery temperature bar model, the Celsius formatter and the process-role classifier
 * against fixed tables. Each table row is a complete case with its expected result, and
 * locale-dependent text is checked while the English context is pinned.
 */
#include <gtest/gtest.h>

#include "core/domain/BatteryTemperatureModel.h"
#include "core/domain/ProcessRoleClassifier.h"
#include "core/domain/TemperatureFormatter.h"
#include "core/text/Strings.h"

using namespace vantorel;

namespace {
// Each context pairs a locale identifier with a time zone and is passed to formatting calls. The
// German one checks the comma decimal separator.
const LocaleContext en{"en_US", "UTC"};
const LocaleContext de{"de_DE", "Europe/Berlin"};
} // namespace

TEST(BatteryTemperatureModel, WarmFraction) {
    struct Case {
        double lo, hi, expect;
    };
    // The expectations fix the clamping. For 20…45 the test expects 0.6, which equals (35 −
    // 20)/(45 − 20). A low end at or above 35 expects 0. An empty (30…30) or inverted (45…20)
    // range expects 1.
    const Case cases[] = {{20, 45, 0.6}, {36, 45, 0}, {20, 30, 1}, {30, 30, 1}, {45, 20, 1}, {35, 45, 0}};
    for (const auto& c : cases) {
        const BatteryTemperatureModel m{c.lo, c.hi, (c.lo + c.hi) / 2};
        EXPECT_DOUBLE_EQ(m.warmFraction(), c.expect) << c.lo << "…" << c.hi;
    }
}

TEST(BatteryTemperatureModel, CurrentToneLegendAndBar) {
    // Pins the locale for the rest of the test so the legend templates and unit come out in
    // English.
    ScopedLocale pinned(en);
    auto m = *BatteryTemperatureModel::from(20.0, 45.0, 31.25, 35.0);
    EXPECT_FALSE(m.isWarmNow());
    EXPECT_EQ(m.currentTone(), DSColor::textSecondary);
    m.currentTemperature = 35.1;
    EXPECT_TRUE(m.isWarmNow());
    const auto bar = m.bar(en);
    EXPECT_EQ(bar.secondaryTone, DSColor::attention);
    ASSERT_EQ(bar.legend.size(), 2u);
    EXPECT_EQ(bar.legend[0].tone, DSColor::textPrimary);
    EXPECT_EQ(bar.legend[0].templateText, "average %@");
    // The average 31.25 is exactly representable and prints as "31.2", so an exact half does not
    // round up. The current 35.1 in the next entry keeps its one decimal.
    EXPECT_EQ(bar.legend[0].number, "31.2");
    EXPECT_EQ(bar.legend[0].unit, "\u00B0C");
    EXPECT_EQ(bar.legend[1].tone, DSColor::attention);
    EXPECT_EQ(bar.legend[1].templateText, "now %@");
    EXPECT_EQ(bar.legend[1].number, "35.1");
    EXPECT_EQ(bar.lowerBound, 20);
    EXPECT_EQ(bar.upperBound, 45);
    EXPECT_EQ(bar.primary, 31.25);
    EXPECT_EQ(bar.secondary, 35.1);
    EXPECT_DOUBLE_EQ(bar.warmFrom, 0.6);

    // Without a current reading the bar keeps only the average's legend entry, and its secondary
    // tone falls back to textSecondary.
    m.currentTemperature.reset();
    const auto plain = m.bar(en);
    EXPECT_EQ(plain.legend.size(), 1u);
    EXPECT_EQ(plain.secondary, std::nullopt);
    EXPECT_EQ(plain.secondaryTone, DSColor::textSecondary);

    // from yields nothing whenever the low, high or average argument is missing.
    EXPECT_FALSE(BatteryTemperatureModel::from(20.0, std::nullopt, 30.0, 25.0));
    EXPECT_FALSE(BatteryTemperatureModel::from(std::nullopt, 40.0, 30.0, 25.0));
    EXPECT_FALSE(BatteryTemperatureModel::from(20.0, 40.0, std::nullopt, 25.0));
}

TEST(TemperatureFormatter, Celsius) {
    struct Case {
        double value;
        const LocaleContext* ctx;
        const char* expect;
    };
    // 31.35 is stored slightly above the half and rounds up to "31.4". -5.04 drops its trailing
    // zero. NaN prints a dash rather than a number.
    const Case cases[] = {{31.25, &en, "31.2"}, {30, &en, "30"},      {31.25, &de, "31,2"}, {31.35, &en, "31.4"},
                          {-5.04, &en, "-5"},   {30.0, &de, "30"},
                          {std::numeric_limits<double>::quiet_NaN(), &en, "—"}};
    for (const auto& c : cases) EXPECT_EQ(TemperatureFormatter::celsius(c.value, *c.ctx), c.expect) << c.value;
}

TEST(ProcessRoleClassifier, Table) {
    using enum ProcessRole;
    struct Case {
        const char* process;
        ProcessRole expect;
    };
    const Case cases[] = {
        {"Editor", main},
        {"editor", main},
        {"Editor Agent", main},
        {"Editor Helper", content},
        {"Editor Helper (GPU)", graphics},
        {"Editor Helper (Renderer)", content},
        {"Editor Helper (Plugin)", other},
        {"Editor Updater", other},
        {"tabletool", content},
        {"launchd", other},
        {"WebContent networking", content},
        {"gpu-process renderer", graphics}, // graphics patterns come first
        {"Sparkle Autoupdate", other},
        {"EDITOR CRASHPAD HANDLER", other},
    };
    // The second argument names the application. Rows show that matching ignores ASCII case, and
    // that "(GPU)" and "(Renderer)" suffixes change a helper's role.
    for (const auto& c : cases) EXPECT_EQ(ProcessRoleClassifier::role(c.process, "Editor"), c.expect) << c.process;
    EXPECT_EQ(ProcessRoleClassifier::role("\u00C9diteur", "\u00E9diteur"), main); // case folding beyond ASCII
}

TEST(ProcessRole, RawValuesTitlesAndOrder) {
    ScopedLocale pinned(en);
    EXPECT_EQ(processRoleFromRaw("graphics"), ProcessRole::graphics);
    EXPECT_EQ(processRoleFromRaw("Graphics"), std::nullopt);
    EXPECT_EQ(title(ProcessRole::content), "Tabs and windows");
    EXPECT_EQ(title(ProcessRole::graphics), "Graphics (GPU)");
    EXPECT_EQ(title(ProcessRole::main), "Main process");
    EXPECT_EQ(title(ProcessRole::other), "Other");
    // Each role's order value must equal its index in allProcessRoles.
    for (std::size_t i = 0; i < allProcessRoles.size(); ++i) EXPECT_EQ(order(allProcessRoles[i]), int(i));
}
