/*
 * Checks the factories that build popover notices. Each outcome is checked for its label tone, the
 * order and style of its actions, its width of 320 and its lack of a foot link. The measured
 * notice hides the sign of the power change and shows minutes only for a gain. Names are inserted
 * as given, and titleRuns splits a title around the first occurrence of its highlight.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/Strings.h"
#include "core/viewmodel/PopoverNotice.h"

using namespace vantorel;

namespace {

using Tone = PopoverNotice::Tone;

// Each action as "title" for a compact button, "title›" for a link and
// "title!" for a destructive link.
std::vector<std::string> looks(const PopoverNotice& n) {
    std::vector<std::string> out;
    // Destructive is tested first, so an action that is both destructive and a link shows only
    // "!"; a compact button gets no suffix.
    for (const auto& a : n.actions) out.push_back(a.title + (a.isDestructive ? "!" : a.isLink ? "›" : ""));
    return out;
}

// Only the name, the power change and the minutes are set; every other receipt field keeps its
// default.
QuitReceipt receipt(double delta, std::int64_t minutes) {
    QuitReceipt r;
    r.appName = "Firefox";
    r.deltaWatts = delta;
    r.minutesGained = minutes;
    return r;
}

} // namespace

TEST(PopoverNotice, QuitOutcomesKeepTheirTonesAndButtonOrder) {
    // The back title appears as a compact button in some notices and as a link in the refused
    // ones, so it is fetched once and reused.
    const auto back = Strings::quitFlowBack();
    // The refused rows show that a null reveal handler drops the reveal button, leaving force quit
    // first.
    const struct {
        const char* name;
        PopoverNotice notice;
        Tone tone;
        std::vector<std::string> actions;
    } cases[] = {
        {"measured", PopoverNotice::measured(receipt(-2.5, 12), {}, {}), Tone::gain,
         {back, Strings::quitFlowHow() + "›"}},
        {"refused", PopoverNotice::quitRefused("Firefox", [] {}, {}, {}), Tone::attention,
         {Strings::noticeReveal(), Strings::actionForceQuit() + "!", back + "›"}},
        {"refused where nothing can bring it forward", PopoverNotice::quitRefused("Firefox", nullptr, {}, {}),
         Tone::attention, {Strings::actionForceQuit() + "!", back + "›"}},
        {"gone", PopoverNotice::quitGone("Firefox", {}), Tone::neutral, {back}},
        {"not allowed: nothing to force", PopoverNotice::quitNotAllowed("Firefox", {}), Tone::attention, {back}},
        {"inconclusive", PopoverNotice::inconclusive("Firefox", {}), Tone::neutral, {back}},
        {"signal", PopoverNotice::signalQuit("backupd", {}, {}), Tone::attention,
         {Strings::noticeSignalConfirm(), Strings::actionCancel() + "›"}},
        {"history", PopoverNotice::historyRecovered({}, {}), Tone::attention,
         {Strings::noticeDetails() + "›", Strings::noticeLater() + "›"}},
        {"review", PopoverNotice::reviewRequest("1 hr, 3 min", 12, {}, {}), Tone::neutral,
         {Strings::noticeShare(), Strings::noticeNotNow() + "›"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.notice.labelTone, c.tone) << c.name;
        EXPECT_EQ(looks(c.notice), c.actions) << c.name;
        // No factory here sets a foot link.
        EXPECT_FALSE(c.notice.footLink.has_value()) << c.name;
        EXPECT_EQ(c.notice.width, 320) << c.name;
    }
}

TEST(PopoverNotice, AMeasuredQuitShowsThePowerDropWithoutSignAndMinutesOnlyForAGain) {
    const auto dropped = PopoverNotice::measured(receipt(-2.5, 1), {}, {});
    // A drop of 2.5 W and a rise of 2.5 W give the same title, so only the size of the change is
    // shown.
    EXPECT_EQ(dropped.title, PopoverNotice::measured(receipt(2.5, 1), {}, {}).title);
    EXPECT_EQ(dropped.title.find('-'), std::string::npos);
    // Neither the ASCII hyphen nor the Unicode minus sign may appear.
    EXPECT_EQ(dropped.title.find("\u2212"), std::string::npos);
    EXPECT_EQ(dropped.detail, Strings::quitFlowMeasuredSub(1));
    // Zero and negative minutes both leave the detail empty; only a positive gain gets a line.
    for (std::int64_t minutes : {0, -4}) EXPECT_FALSE(PopoverNotice::measured(receipt(3, minutes), {}, {}).detail);

    int done = 0, explained = 0;
    // The explain and done callbacks go in as the second and third arguments; running both actions
    // must reach each exactly once.
    const auto n = PopoverNotice::measured(receipt(3, 5), [&] { ++explained; }, [&] { ++done; });
    n.actions[0].handler();
    n.actions[1].handler();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(explained, 1);
}

TEST(PopoverNotice, NamesGoInVerbatimAndTheReviewHighlightsItsFirstDurationOnly) {
    // A percent sign and "%@" in a name are kept as is rather than read as format directives.
    EXPECT_NE(PopoverNotice::inconclusive("100% Focus", {}).title.find("100% Focus"), std::string::npos);
    EXPECT_NE(PopoverNotice::quitRefused("%@ app", {}, {}, {}).label.find("%@ app"), std::string::npos);

    const auto review = PopoverNotice::reviewRequest("3 min", 10, {}, {});
    // Joined, the runs must give back the title exactly, with one highlighted run holding the
    // duration.
    const auto runs = review.titleRuns();
    int highlighted = 0;
    std::string joined;
    for (const auto& r : runs) {
        highlighted += r.highlighted;
        joined += r.text;
        if (r.highlighted) {
            EXPECT_EQ(r.text, "3 min");
        }
    }
    EXPECT_EQ(highlighted, 1);
    EXPECT_EQ(joined, review.title);

    // "3 min" appears twice, but only the first occurrence is marked; the rest of the title stays
    // in one plain run.
    PopoverNotice twice{.title = "3 min and 3 min", .titleHighlight = "3 min"};
    EXPECT_EQ(twice.titleRuns(), (std::vector<PopoverNotice::TitleRun>{{"3 min", true}, {" and 3 min", false}}));
    // A highlight that is not in the title leaves a single plain run.
    PopoverNotice absent{.title = "Nothing", .titleHighlight = "3 min"};
    EXPECT_EQ(absent.titleRuns(), (std::vector<PopoverNotice::TitleRun>{{"Nothing", false}}));
}
