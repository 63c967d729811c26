// Every colour that text, a tone or a chart mark is drawn in, against every
// surface it is drawn on, light and dark, computed from the colour tokens as
// the resolver gives them, for accents from pale to dark.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <string>
#include <vector>

#include "core/design/DSBadge.h"
#include "core/design/DSButtonStyle.h"
#include "core/design/DSChart.h"
#include "core/design/DSColorSpec.h"
#include "core/design/DSContrast.h"
#include "core/design/DSProgressCapsule.h"
#include "core/design/DSValueRole.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/design/DSColorResolver.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

DSRgb rgb(const QColor& c) {
    return {static_cast<double>(c.red()), static_cast<double>(c.green()), static_cast<double>(c.blue())};
}

struct Surface {
    std::string name;
    DSRgb colour;
};

// A role drawn over an opaque surface, its own opacity laid over it.
DSRgb drawn(const QColor& c, DSRgb under) { return DSContrast::over(rgb(c), c.alphaF(), under); }

struct Appearance {
    bool dark;
    QColor accent;
    QPalette palette;

    Appearance(bool isDark, QColor highlight) : dark(isDark), accent(highlight) {
        QPalette base = QApplication::palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            base.setColor(group, QPalette::Highlight, highlight);
        palette = DSAppearance::paletteFor(dark, base);
    }
    QColor of(DSColor role) const { return DSColorResolver::color(role, palette); }
    DSRgb window() const { return rgb(palette.color(QPalette::Window)); }
    DSRgb layered(DSColor fill, DSRgb under) const { return drawn(of(fill), under); }

    // Where text is drawn: the window, a list panel, a hovered row in it, a
    // raised card or tile, the segmented control's tray, the hint bubble and
    // a chart's value pill on the opaque surface, a setting row of the
    // attention tone.
    std::vector<Surface> textSurfaces() const {
        const DSRgb w = window();
        const DSRgb panel = layered(DSColor::fillSubtle, w);
        const DSRgb opaque = rgb(of(DSColor::surfaceOpaque));
        QColor attention = of(DSColor::attention);
        attention.setAlphaF(0.0784f);
        return {{"window", w},
                {"panel", panel},
                {"hovered row", layered(DSColor::fillHover, panel)},
                {"raised card", layered(DSColor::fillRaised, w)},
                {"segmented tray", layered(DSColor::fillFaint, w)},
                {"hint bubble", layered(DSColor::fillSubtle, opaque)},
                {"value pill", layered(DSColor::fillFaint, opaque)},
                {"attention row", drawn(attention, w)}};
    }
    // Where marks are drawn: the window, a list panel and a card.
    std::vector<Surface> markSurfaces() const {
        const DSRgb w = window();
        return {{"window", w},
                {"panel", layered(DSColor::fillSubtle, w)},
                {"raised card", layered(DSColor::fillRaised, w)}};
    }
    std::string name() const { return (dark ? "dark, accent " : "light, accent ") + accent.name().toStdString(); }
};

// Accents a desktop may hand over as its highlight, pale to dark.
const QColor kAccents[] = {QColor(48, 140, 198), QColor(61, 174, 233), QColor(53, 132, 228), QColor(245, 194, 17),
                           QColor(224, 224, 255), QColor(32, 32, 64),   QColor(224, 27, 36)};

class Contrast : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }

    static void expectAtLeast(double goal, const QColor& ink, const std::vector<Surface>& surfaces,
                              const std::string& what) {
        for (const auto& s : surfaces) {
            const double r = DSContrast::ratio(drawn(ink, s.colour), s.colour);
            EXPECT_GE(r, goal) << what << " on the " << s.name;
        }
    }
};

} // namespace

TEST(ContrastRatio, MatchesTheGuidelinesMeasure) {
    const DSRgb white{255, 255, 255}, black{0, 0, 0};
    EXPECT_DOUBLE_EQ(DSContrast::ratio(black, white), 21);
    EXPECT_DOUBLE_EQ(DSContrast::ratio(white, white), 1);
    EXPECT_NEAR(DSContrast::ratio(DSRgb{118, 118, 118}, white), 4.54, 0.01);
    EXPECT_NEAR(DSContrast::ratio(white, DSRgb{0, 102, 204}), 5.57, 0.01);
    EXPECT_EQ(DSContrast::over(black, 0.5, white), (DSRgb{127.5, 127.5, 127.5}));
}

TEST(ContrastRatio, ReachingMovesLightnessOnlyAsFarAsNeeded) {
    const DSRgb white{255, 255, 255};
    const auto enough = [&](DSRgb c) { return DSContrast::ratio(c, white) >= 4.5; };
    const DSRgb orange{226, 120, 0};
    const DSRgb text = DSContrast::reaching(orange, true, enough);
    EXPECT_GE(DSContrast::ratio(text, white), 4.5);
    EXPECT_LT(DSContrast::ratio(text, white), 4.7) << "no darker than it takes";
    EXPECT_GT(text.red, text.green) << "still an orange";
    EXPECT_EQ(text.blue, 0);
    // Already enough: unchanged. Never enough: the end of the road.
    EXPECT_EQ(DSContrast::reaching(DSRgb{0, 0, 80}, true, enough), (DSRgb{0, 0, 80}));
    EXPECT_EQ(DSContrast::reaching(orange, false, enough), white);
}

TEST_F(Contrast, EveryTextRoleReadsOnEverySurfaceItIsDrawnOn) {
    for (const bool dark : {false, true}) {
        for (const QColor& accent : kAccents) {
            const Appearance a(dark, accent);
            SCOPED_TRACE(a.name());
            const auto surfaces = a.textSurfaces();
            for (const DSColor role : {DSColor::textPrimary, DSColor::textSecondary, DSColor::textTertiary,
                                       DSColor::accent, DSColor::gain, DSColor::attention, DSColor::destructive,
                                       DSColor::powerSave})
                expectAtLeast(DSContrast::text, a.of(role), surfaces, "role " + std::to_string(int(role)));
            // A number's and its unit's tones in each role of a line.
            for (const auto role : {DSValueRole::answer, DSValueRole::context, DSValueRole::muted}) {
                expectAtLeast(DSContrast::text, a.of(DSValueRoles::numberTone(role)), surfaces, "number");
                expectAtLeast(DSContrast::text, a.of(DSValueRoles::unitTone(role)), surfaces, "unit");
            }
            // The selected segment's label on its chip.
            const DSRgb tray = a.layered(DSColor::fillFaint, a.window());
            expectAtLeast(DSContrast::text, a.of(DSColor::textPrimary),
                          {{"selected chip", a.layered(DSColor::fillSelected, tray)}}, "selected segment");
        }
    }
}

TEST_F(Contrast, BadgesAndButtonsReadOnTheirOwnBackgrounds) {
    for (const bool dark : {false, true}) {
        for (const QColor& accent : kAccents) {
            const Appearance a(dark, accent);
            SCOPED_TRACE(a.name());
            const DSRgb w = a.window();
            const DSRgb panel = a.layered(DSColor::fillSubtle, w);
            for (const auto tone : {DSBadge::Tone::neutral, DSBadge::Tone::attention, DSBadge::Tone::gain,
                                    DSBadge::Tone::selected, DSBadge::Tone::live}) {
                const auto colours = DSBadge::colors(tone);
                QColor back = a.of(colours.background);
                if (colours.tinted) back = DSColorResolver::tint(back);
                // A badge stands on the window or in a list row.
                expectAtLeast(DSContrast::text, a.of(colours.foreground),
                              {{"badge on the window", drawn(back, w)}, {"badge in a panel", drawn(back, panel)}},
                              "badge " + std::to_string(int(tone)));
            }
            for (const auto& style : {DSButtonStyle::dsPrimary(), DSButtonStyle::dsSecondary(),
                                      DSButtonStyle::dsDestructive(), DSButtonStyle::dsCompact(),
                                      DSButtonStyle::dsInlineLink(), DSButtonStyle::dsInlineAccent(),
                                      DSButtonStyle::dsInlineDestructive()}) {
                QColor back = a.of(style.backgroundColor);
                const QColor ink = style.textColor ? a.of(*style.textColor) : QColor(Qt::white);
                if (style.background == DSButtonStyle::Background::tint) back = DSColorResolver::tint(back);
                else if (!style.textColor) back = DSColorResolver::fillUnderWhite(back);
                const std::vector<Surface> under =
                    style.background == DSButtonStyle::Background::none
                        ? a.textSurfaces()
                        : std::vector<Surface>{{"button", drawn(back, w)}, {"button in a panel", drawn(back, panel)}};
                expectAtLeast(DSContrast::text, ink, under, "button text");
            }
        }
    }
}

TEST_F(Contrast, TonesAndChartMarksStandOutFromTheirSurfaces) {
    for (const bool dark : {false, true}) {
        for (const QColor& accent : kAccents) {
            const Appearance a(dark, accent);
            SCOPED_TRACE(a.name());
            const auto surfaces = a.markSurfaces();
            for (const auto tone : {DSProgressCapsule::Tone::neutral, DSProgressCapsule::Tone::gain,
                                    DSProgressCapsule::Tone::attention, DSProgressCapsule::Tone::accent})
                expectAtLeast(DSContrast::graphic, a.of(DSProgressCapsule::color(tone)), surfaces,
                              "tone " + std::to_string(int(tone)));
            for (const DSColor mark : {DSChart::line, DSChart::appsFill, DSChart::appsPeakFill, DSChart::baselineFill,
                                       DSChart::averageRule, DSColor::textQuaternary})
                expectAtLeast(DSContrast::graphic, a.of(mark), surfaces, "mark " + std::to_string(int(mark)));
        }
    }
}

TEST_F(Contrast, TheAccentKeepsItsHueAndMovesOnlyWhenItMust) {
    // Light: a dark accent is already readable and stays as it is.
    const Appearance navy(false, QColor(32, 32, 64));
    EXPECT_EQ(navy.of(DSColor::accent).rgb(), QColor(32, 32, 64).rgb());
    // A pale accent on light surfaces is darkened, a dark one on dark
    // surfaces lightened; both keep their hue.
    for (const auto& [dark, accent] : {std::pair{false, QColor(61, 174, 233)}, std::pair{true, QColor(32, 32, 64)}}) {
        const Appearance a(dark, accent);
        const QColor shown = a.of(DSColor::accent);
        EXPECT_NE(shown.rgb(), accent.rgb()) << a.name();
        EXPECT_NEAR(shown.hslHueF(), accent.hslHueF(), 0.02) << a.name();
        EXPECT_EQ(dark, shown.lightnessF() > accent.lightnessF()) << a.name();
    }
}
