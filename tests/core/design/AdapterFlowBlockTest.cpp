/*
 * Checks that DSAdapterFlowBlock::powerBar tells one of two stories. While delivery covers the
 * computer's draw, the bar is titled "Adapter" and split into the computer's share and the charge.
 * When delivery falls short, the bar is titled by the draw and split between adapter and battery.
 * The first test walks a table of cases through title, total, caption, segments and legend; the
 * second covers the info sentence and the averaging caption; the third covers inputs that leave no
 * scale. legendOf turns legend items into plain text, so rows can list expected legends as
 * strings.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/design/DSAdapterFlowBlock.h"
#include "support/NonFinite.h"

using namespace vantorel;
using testing_support::kInf;
using testing_support::kNaN;

namespace {
// A fixed English locale in UTC, so every expected label can be written as a literal English
// string.
const LocaleContext kEnglish{"en_US", "UTC"};
using Tone = DSProgressCapsule::Tone;

// One legend item reduced to its swatch tone and its finished text; the tone is empty when the
// item's key holds no tone.
struct Legend {
    std::optional<Tone> tone;
    std::string text;
};
// Fills the first "%@" of each template with value and unit joined by a space, using empty text
// for a missing one, so "Apps %@" with "3.5" and "W" reads "Apps 3.5 W". The 2 passed to replace
// is the placeholder's length, and a template without it is kept whole.
std::vector<Legend> legendOf(const DSPowerBar& bar) {
    std::vector<Legend> out;
    for (const auto& item : bar.legend) {
        // The key is a variant; get_if returns null unless it currently holds a Tone.
        const auto* tone = std::get_if<Tone>(&item.key);
        std::string text = item.templateText;
        const auto at = text.find("%@");
        if (at != std::string::npos) text.replace(at, 2, item.value.value_or("") + " " + item.unit.value_or(""));
        out.push_back({tone ? std::optional<Tone>(*tone) : std::nullopt, text});
    }
    return out;
}
} // namespace

TEST(DSAdapterFlowBlock, TellsCapacityOrDemandWithTheirParts) {
    struct Row {
        const char* name;
        DSAdapterFlowBlock block;
        std::string title;
        std::string total;
        std::optional<std::string> caption;
        std::vector<DSSplitBar::Segment> segments;
        std::vector<std::string> legend;
    };
    // The first four block fields are rating, adapter name, delivered and used watts. In the first
    // row, 45 W delivered against 30 W used leaves 15 W charging and 96 − 45 = 51 W unused, and
    // each segment fraction is its watts over the 96 W total. In the fifth row the expected total
    // is the 70 W draw rather than the 75 W delivered, so the computer fills the bar and the 5 W
    // charge adds 5/70 beyond it.
    const Row rows[] = {
        {"capacity with headroom",
         {96, "USB-C 96W", 45, 30, 0},
         "Adapter",
         "96",
         "USB-C 96W",
         {{"mac", 30.0 / 96, Tone::accent}, {"pack", 15.0 / 96, Tone::gain}},
         {"Powering 30 W", "Charging 15 W", "51 W unused"}},
        {"deficit: the battery makes up the rest",
         {30, "USB-C 30W", 20, 35, 0},
         "The computer uses",
         "35",
         std::nullopt,
         {{"adapter", 20.0 / 35, Tone::accent}, {"pack", 15.0 / 35, Tone::attention}},
         {"From the adapter 20 W", "From the battery 15 W"}},
        {"no rating: the bar is what is delivered",
         {0, std::nullopt, 40, 25, 0},
         "Adapter",
         "40",
         std::nullopt,
         {{"mac", 25.0 / 40, Tone::accent}, {"pack", 15.0 / 40, Tone::gain}},
         {"Powering 25 W", "Charging 15 W"}},
        {"delivered equals used",
         {65, "65W", 30, 30, 0},
         "Adapter",
         "65",
         "65W",
         {{"mac", 30.0 / 65, Tone::accent}, {"pack", 0, Tone::gain}},
         {"Powering 30 W", "Charging 0 W", "35 W unused"}},
        {"delivered above a rating below the draw",
         {60, std::nullopt, 75, 70, 0},
         "Adapter",
         "70",
         std::nullopt,
         {{"mac", 1, Tone::accent}, {"pack", 5.0 / 70, Tone::gain}},
         {"Powering 70 W", "Charging 5 W"}},
        {"nothing used in a deficit: no segments",
         {60, std::nullopt, -2, 0, 0},
         "The computer uses",
         "0",
         std::nullopt,
         {},
         {"From the adapter -2 W", "From the battery 2 W"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // powerBar is called once per row, and every field below is read from that one result.
        const auto bar = r.block.powerBar(kEnglish);
        EXPECT_EQ(bar.title, r.title);
        EXPECT_EQ(bar.total, r.total);
        EXPECT_EQ(bar.totalUnit, std::optional<std::string>("W"));
        EXPECT_EQ(bar.caption, r.caption);
        // ASSERT ends this row's checks when the counts differ, so the loop below never indexes
        // past bar.segments.
        ASSERT_EQ(bar.segments.size(), r.segments.size());
        for (std::size_t i = 0; i < r.segments.size(); ++i) {
            EXPECT_EQ(bar.segments[i].id, r.segments[i].id);
            // A tolerance instead of exact equality, since the block's fractions come from its own
            // division and may differ in the last bits from the literal quotients.
            EXPECT_NEAR(bar.segments[i].fraction, r.segments[i].fraction, 1e-12) << r.segments[i].id;
            EXPECT_EQ(bar.segments[i].tone, r.segments[i].tone);
        }
        const auto legend = legendOf(bar);
        ASSERT_EQ(legend.size(), r.legend.size());
        for (std::size_t i = 0; i < legend.size(); ++i) EXPECT_EQ(legend[i].text, r.legend[i]);
    }
    // The third entry of the first row, "51 W unused", must carry no Tone key.
    EXPECT_EQ(legendOf(rows[0].block.powerBar(kEnglish))[2].tone, std::nullopt) << "unused has a blank swatch";
}

// The info sentence depends on whether delivery falls short of the draw; the legend caption is
// checked against the measured span in minutes.
TEST(DSAdapterFlowBlock, InfoAndCaptionFollowTheStory) {
    const DSAdapterFlowBlock normal{96, "Adapter name", 45, 30, 0};
    EXPECT_EQ(normal.powerBar(kEnglish).info, "The bar is the adapter's capacity. Filled is what it delivers: power and charge.");
    EXPECT_EQ(normal.powerBar(kEnglish).legendCaption, std::nullopt);
    const DSAdapterFlowBlock deficit{30, "Adapter name", 20, 35, 0};
    EXPECT_EQ(deficit.powerBar(kEnglish).info,
              "The adapter can't cover what the computer uses, so the rest comes from the battery.");

    struct Row {
        double minutes;
        std::optional<std::string> caption;
    };
    // Zero, negative and NaN spans give no caption. Half a minute reads as 30 sec and 90 minutes
    // as 1 hr, 30 min, while infinity still gives a caption but with a dash for the span.
    const Row rows[] = {
        {0, std::nullopt},
        {-5, std::nullopt},
        {kNaN, std::nullopt},
        {0.5, "average over 30 sec"},
        {90, "average over 1 hr, 30 min"},
        {kInf, "average over \u2014"},
    };
    for (const auto& r : rows) {
        // A copy of normal, so only measuredMinutes differs between rows.
        DSAdapterFlowBlock b = normal;
        b.measuredMinutes = r.minutes;
        EXPECT_EQ(b.powerBar(kEnglish).legendCaption, r.caption) << r.minutes;
    }
}

TEST(DSAdapterFlowBlock, UnknowableScaleShowsADashAndNoBar) {
    // An infinite rating leaves nothing to scale by: the total is a dash with no unit, and no
    // segments are drawn.
    const auto bar = DSAdapterFlowBlock{kInf, std::nullopt, 40, 25, 0}.powerBar(kEnglish);
    EXPECT_EQ(bar.total, "\u2014");
    EXPECT_EQ(bar.totalUnit, std::nullopt);
    EXPECT_TRUE(bar.segments.empty());
    // With no rating and NaN delivered the bar also has no scale, and the NaN is not taken as a
    // shortfall against the 25 W draw.
    const auto nan = DSAdapterFlowBlock{0, std::nullopt, kNaN, 25, 0};
    EXPECT_FALSE(nan.isDeficit()) << "an unknown delivery is no deficit";
    EXPECT_TRUE(nan.powerBar(kEnglish).segments.empty());
    EXPECT_EQ(nan.powerBar(kEnglish).total, "\u2014");
}
