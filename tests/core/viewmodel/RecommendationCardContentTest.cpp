/*
 * Checks RecommendationCardContent, which turns one Recommendation plus host options into what a
 * card shows: a label, tone, title, icon and sub line, an optional value with its unit, an
 * optional promise footer and a list of buttons. Each test runs under the CardContent fixture,
 * whose ScopedLocale keeps the expected strings built here with ClockFormatter and Strings in step
 * with those built by the code under test. Helpers build a quit recommendation, slept gaps and
 * clock times, all as offsets from kStart. The static helpers mechanismText and sleptContent are
 * checked on their own and through make.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/RecommendationCardContent.h"

using namespace vantorel;

namespace {

using Content = RecommendationCardContent;
using Action = Content::Action;
using Look = Content::Look;

// Locale and time zone that the fixture pins for every test; the expected clock strings from at()
// are formatted under it.
const LocaleContext kCardUS{"en_US", "Europe/Berlin"};
const Instant kStart = Instant::fromMillis(1'740'787'200'000); // 2025-03-01 00:00 UTC, 01:00 in Berlin

// The defaults matter: 2.3 W is shown as "2.5" on the card, and a stretchLow of 0.05 sits exactly
// on the 5 % floor that the promise test probes. stretchHigh stays 0.2 in every case.
Recommendation quit(double watts = 2.3, double stretchLow = 0.05) {
    return {Recommendation::QuitApp{.groupID = "org.editor", .name = "Editor", .watts = watts,
                                    .stretchLow = stretchLow, .stretchHigh = 0.2}};
}

// Builds a slept gap that opens at kStart and lasts the given hours. Hours are turned into
// milliseconds and truncated, so gap(80, 80, 8) ends eight hours later. A sleptSeconds of 0 means
// no sleep was recorded.
SessionGap gap(double startPct, double endPct, double hours, double sleptSeconds = 0) {
    return {.kind = SessionGap::Kind::slept,
            .startedAt = kStart,
            .endedAt = Instant::fromMillis(kStart.millis() + static_cast<std::int64_t>(hours * 3'600'000)),
            .startChargePercent = startPct,
            .endChargePercent = endPct,
            .sleptSeconds = sleptSeconds};
}

// Clock string for a time the given number of hours after kStart. The LL suffix keeps the product
// in 64 bits before it is added to the millisecond count.
std::string at(int hours) {
    return ClockFormatter::time(Instant::fromMillis(kStart.millis() + hours * 3'600'000LL));
}

// Keeps only each button's action, in order, so tests can compare which links appear without also
// comparing titles and looks.
std::vector<Action> actionsOf(const Content& c) {
    std::vector<Action> out;
    for (const auto& b : c.actions) out.push_back(b.action);
    return out;
}

// Every test derives from this fixture, so the locale is held for the whole of each test.
class CardContent : public ::testing::Test {
protected:
    ScopedLocale pin{kCardUS};
};

} // namespace

// One row for each kind of recommendation, including a default-constructed one, which is treated
// as still measuring. Worked figures: the spread row's pool of 0.3 W prints as "< 0.5 W" and its
// machine draw of 9 W as "9.0 W", and the slept gap of 8 hours gives a title of 480 minutes. The
// quit row expects a bundle icon with no path because quit() sets none.
TEST_F(CardContent, EveryCaseHasItsCaptionToneTitleAndIcon) {
    PopoverFact fact{.text = "The battery holds 88% of its first capacity",
                     .destination = PopoverFact::Destination::battery(),
                     .detail = std::nullopt,
                     .label = std::nullopt};
    const struct {
        const char* name;
        Recommendation r;
        std::string label;
        DSColor tone;
        std::string title;
        std::optional<DSAppIcon::Source> icon;
    } cases[] = {
        {"quit", quit(), Strings::popoverBestWin(), DSColor::textSecondary, "Editor", DSAppIcon::bundle(std::nullopt)},
        {"untrusted",
         {Recommendation::Untrusted{.groupID = "g", .name = "Player", .iconPath = "/icons/player.png", .watts = 3}},
         Strings::popoverUntrustedLabel(), DSColor::attention, "Player", DSAppIcon::bundle("/icons/player.png")},
        {"spread", {Recommendation::SpreadOut{.poolWatts = 0.3, .machineWatts = 9}}, Strings::popoverSpreadOut(),
         DSColor::textSecondary, Strings::popoverSpreadOutTitle("< 0.5 W", "9.0 W"), std::nullopt},
        {"device", {Recommendation::UnplugDevice{.name = "Sam's iPhone", .watts = 4.6}},
         Strings::popoverDeviceLabel(), DSColor::attention, "Sam's iPhone",
         DSAppIcon::symbol(std::string(WirelessDevice::Kind(WirelessDevice::Kind::phone).symbol()))},
        {"nothing", {Recommendation::NothingToDo{.poolWatts = 1, .machineWatts = 6}}, Strings::popoverAllOptimal(),
         DSColor::textSecondary, Strings::popoverNothingToClose(), std::nullopt},
        {"slept", {Recommendation::Slept{.gap = gap(80, 80, 8)}}, Strings::popoverSleptLabel(),
         DSColor::textSecondary, ClockFormatter::duration(480), DSAppIcon::symbol("moon")},
        {"fact", {Recommendation::Fact{fact}}, Strings::factLabel(), DSColor::textSecondary, fact.text, std::nullopt},
        {"measuring", {}, Strings::popoverMeasuringLabel(), DSColor::textSecondary, Strings::popoverMeasuringTitle(),
         std::nullopt},
    };
    // Default options are used throughout, and no kind ever gets a highlighted title. The case
    // name is streamed so that a failing row can be told apart.
    for (const auto& c : cases) {
        const auto content = Content::make(c.r, {});
        EXPECT_EQ(content.card.label, c.label) << c.name;
        EXPECT_EQ(content.card.labelTone, c.tone) << c.name;
        EXPECT_EQ(content.card.title, c.title) << c.name;
        EXPECT_EQ(content.card.icon, c.icon) << c.name;
        EXPECT_EQ(content.card.titleHighlight, std::nullopt) << c.name;
    }
}

// Both kinds round 2.3 W to the value "2.5" "W", offer a compact Quit button before an inline More
// details link, and carry the group identifier for the quit action.
TEST_F(CardContent, QuitAndUntrustedOfferQuitThenDetailsWithTheHalfWattFigure) {
    for (const auto& r : {quit(2.3), Recommendation{Recommendation::Untrusted{.groupID = "org.editor", .watts = 2.3}}}) {
        const auto c = Content::make(r, {});
        EXPECT_EQ(c.value, (Content::Value{"2.5", "W"}));
        EXPECT_EQ(c.actions, (std::vector<Content::Button>{{Action::quit, Strings::actionQuit(), Look::compact},
                                                           {Action::openDetail, Strings::actionMoreDetails(),
                                                            Look::inlineLink}}));
        EXPECT_EQ(c.groupID, "org.editor");
    }
    // An untrusted recommendation's sub line is its fixed detail text, even when no group or name
    // is set.
    EXPECT_EQ(Content::make(Recommendation{Recommendation::Untrusted{.watts = 2}}, {}).card.sub,
              Strings::popoverUntrustedDetail());
}

// The mechanism line appears only when the machine's draw is known, is a number and exceeds the
// app's draw. So 9 against 9 and 9.5 against 9 give no line, and neither does a missing or NaN
// machine figure. Below half a watt the figure reads "< 0.5 W".
TEST_F(CardContent, TheMechanismLineNeedsTheAppToDrawLessThanTheMachine) {
    const struct {
        double watts;
        std::optional<double> machine;
        std::optional<std::string> sub;
    } cases[] = {
        {2.3, 9, Strings::popoverHeroMechanism("2.5 W")}, // the half-watt text
        {0.3, 9, Strings::popoverHeroMechanism("< 0.5 W")},
        {2.3, std::nullopt, std::nullopt},
        {9, 9, std::nullopt},
        {9.5, 9, std::nullopt},
        {2.3, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases) {
        // make, given machineWatts in its options, must agree with a direct call to mechanismText.
        EXPECT_EQ(Content::make(quit(c.watts), {.machineWatts = c.machine}).card.sub, c.sub) << c.watts;
        EXPECT_EQ(Content::mechanismText(c.watts, c.machine), c.sub) << c.watts;
    }
}

// A footer needs a known, positive time to empty. The rows bracket the floor on the gain from both
// sides (60 against 59 minutes at 5 %), and they show that a stretch under 5 % never passes, even
// at 6000 minutes.
TEST_F(CardContent, ThePromiseLineShowsOnlyAWorthwhileGain) {
    const struct {
        std::optional<double> tte;
        double low;
        bool shown;
    } cases[] = {
        {60, 0.05, true},      // three minutes: 1 hr → 1 hr, 3 min
        {59, 0.05, false},     // 2.95 minutes
        {600, 0.049, false},   // below 5 %, whatever the time
        {6000, 0.049, false},
        {0, 0.5, false},
        {-30, 0.5, false},
        {std::nullopt, 0.5, false},
        {130, 0.2, true},
    };
    for (const auto& c : cases) {
        // Watts are fixed at 2, so only the time and the stretch vary.
        const auto content = Content::make(quit(2, c.low), {.tteMinutes = c.tte});
        EXPECT_EQ(content.footer.has_value(), c.shown) << c.tte.value_or(-1) << " " << c.low;
        if (!content.footer) continue;
        EXPECT_EQ(content.footer->lead, Strings::appNowPromiseLead());
        // The footer carries the raw minutes and the low stretch factor, not a precomputed gain.
        EXPECT_EQ(content.footer->currentMinutes, *c.tte);
        EXPECT_EQ(content.footer->stretch, c.low);
        EXPECT_EQ(content.footer->info, Strings::popoverHeroRangeInfo());
    }
    // Spreading out also gets a promise, with the overview lead in place of the per-app one. 120
    // minutes at 0.3 is well over the floor.
    const auto spread = Content::make(
        Recommendation{Recommendation::SpreadOut{.poolWatts = 4, .machineWatts = 9, .stretchLow = 0.3}},
        {.tteMinutes = 120});
    ASSERT_TRUE(spread.footer.has_value());
    EXPECT_EQ(spread.footer->lead, Strings::overviewPromiseLead());
    // Never on an untrusted estimate.
    EXPECT_FALSE(Content::make(Recommendation{Recommendation::Untrusted{.watts = 5}}, {.tteMinutes = 600}).footer);
}

// A NaN machine figure prints as a dash. The two figures round differently: a pool of 2.3 W reads
// "2.5 W", while a machine draw of 7.5 W reads "8 W".
TEST_F(CardContent, CalmAndDeviceCasesFormatTheirFigures) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Content::make(Recommendation{Recommendation::NothingToDo{.poolWatts = 0.3, .machineWatts = nan}}, {})
                  .card.sub,
              Strings::popoverNothingDetail("< 0.5 W", "—"));
    EXPECT_EQ(Content::make(Recommendation{Recommendation::NothingToDo{.poolWatts = 2.3, .machineWatts = 7.5}}, {})
                  .card.sub,
              Strings::popoverNothingDetail("2.5 W", "8 W"));

    // The sub line is chosen from the device name. Phone and tablet names get the plain device
    // text; mouse, keyboard and trackpad names get the input text; any other name, a watch
    // included, gets the general text.
    const struct {
        const char* name;
        std::string sub;
    } devices[] = {
        {"Sam's iPhone", Strings::popoverDeviceSub()},      {"Work iPad", Strings::popoverDeviceSub()},
        {"Magic Mouse", Strings::popoverDeviceSubInput()},  {"Keyboard K380", Strings::popoverDeviceSubInput()},
        {"Trackpad", Strings::popoverDeviceSubInput()},     {"Garden Lamp", Strings::popoverDeviceSubOther()},
        {"Apple Watch", Strings::popoverDeviceSubOther()},
    };
    for (const auto& d : devices) {
        const auto c = Content::make(Recommendation{Recommendation::UnplugDevice{.name = d.name, .watts = 4.6}}, {});
        EXPECT_EQ(c.card.sub, d.sub) << d.name;
        // 4.6 W is shown as up to 5 W, and no device card offers a button.
        EXPECT_EQ(c.value, (Content::Value{Strings::unitsUpTo("5"), "W"})) << d.name;
        EXPECT_TRUE(c.actions.empty()) << d.name;
    }
}

// The title is the measured sleep when one is given (7200 s gives 120 minutes). Otherwise it is
// the gap's recorded sleep (7 hours gives 420), and failing that the gap's length. The drained
// rows show a rate per hour of the gap: 8 points over 8 hours gives "1.0%", and a zero-length gap
// gives "0.0%". Their value is the drop with a minus sign and "%"; the other rows show the wake
// count, left empty when it is unknown.
TEST_F(CardContent, SleptContentTellsTheNightByItsChargeStory) {
    const struct {
        const char* name;
        SessionGap gap;
        std::optional<double> measured;
        std::optional<std::int64_t> wakes;
        Content::SleptContent expected;
    } cases[] = {
        // No measured sleep and none recorded: the gap's whole length.
        {"flat, no sleep recorded", gap(80, 80, 8), std::nullopt, 3,
         {ClockFormatter::duration(480), Strings::popoverSleptSubPlain(ClockFormatter::duration(480), at(0), at(8)),
          "3", Strings::nightTileWakesUnit()}},
        {"measured wins", gap(60, 70, 8, 3600), 7200, 0,
         {ClockFormatter::duration(120),
          Strings::popoverSleptSubCharging(ClockFormatter::duration(480), at(0), at(8)), "0",
          Strings::nightTileWakesUnit()}},
        {"unexplained fall, no wake count", gap(80, 50, 2), std::nullopt, std::nullopt,
         {ClockFormatter::duration(120), Strings::popoverSleptSubPlain(ClockFormatter::duration(120), at(0), at(2)),
          "", Strings::nightTileWakesUnit()}},
        {"drained", gap(80, 72, 8, 7 * 3600), std::nullopt, 4,
         {ClockFormatter::duration(420),
          Strings::popoverSleptSub("1.0%", ClockFormatter::duration(480), at(0), at(8)) + " " +
              Strings::popoverSleptUnknown(),
          "\u22128", "%"}},
        {"drained over no time", gap(80, 79, 0), std::nullopt, std::nullopt,
         {ClockFormatter::duration(0),
          Strings::popoverSleptSub("0.0%", ClockFormatter::duration(0), at(0), at(0)) + " " +
              Strings::popoverSleptUnknown(),
          "\u22121", "%"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Content::sleptContent(c.gap, c.measured, c.wakes), c.expected) << c.name;
        const auto card = Content::make(
            Recommendation{Recommendation::Slept{.gap = c.gap, .measuredSleepSeconds = c.measured, .wakeCount = c.wakes}},
            {});
        // make shows a value exactly when sleptContent's value string is non-empty, so an unknown
        // wake count leaves the card without one.
        EXPECT_EQ(card.value.has_value(), !c.expected.value.empty()) << c.name;
    }
}

// Links depend on the host. Without canOpenNight a slept card has no buttons; with it, the card
// has one accent-styled link that carries the gap to open.
TEST_F(CardContent, LinksShowOnlyWhereTheHostOffersTheirAction) {
    const Recommendation slept{Recommendation::Slept{.gap = gap(80, 80, 8)}};
    EXPECT_TRUE(Content::make(slept, {}).actions.empty());
    const auto night = Content::make(slept, {.canOpenNight = true});
    EXPECT_EQ(actionsOf(night), std::vector<Action>{Action::openNight});
    EXPECT_EQ(night.actions[0].look, Look::inlineAccent);
    EXPECT_EQ(night.night, gap(80, 80, 8));

    // A fact with its own label, its own detail and a session destination.
    PopoverFact fact{.text = "t", .destination = PopoverFact::Destination::session("s1"), .detail = "d", .label = "OWN"};
    const Recommendation withLabel{Recommendation::Fact{fact}};
    // canOpenFact is off here, so no link is offered, even though a destination exists.
    EXPECT_TRUE(Content::make(withLabel, {.factLabel = "HOST"}).actions.empty());
    // The fact's own label wins over the host's factLabel, its detail becomes the sub line, and
    // its destination is passed on for the link.
    const auto own = Content::make(withLabel, {.canOpenFact = true, .factLabel = "HOST"});
    EXPECT_EQ(own.card.label, "OWN");
    EXPECT_EQ(own.card.sub, "d");
    EXPECT_EQ(actionsOf(own), std::vector<Action>{Action::openFact});
    EXPECT_EQ(own.factDestination, PopoverFact::Destination::session("s1"));
    // Once the fact has no label of its own, the host's factLabel is used.
    fact.label.reset();
    EXPECT_EQ(Content::make(Recommendation{Recommendation::Fact{fact}}, {.factLabel = "HOST"}).card.label, "HOST");
}

// Without a previous session the measuring explanation stays in the sub line, and no link is
// offered even when the host could open a session. measuringLabel replaces the label.
TEST_F(CardContent, StillMeasuringMovesTheExplanationIntoTheDotBehindARecap) {
    const Recommendation measuring{};
    const auto bare = Content::make(measuring, {.canOpenSession = true});
    EXPECT_EQ(bare.card.sub, Strings::popoverMeasuringDetail());
    EXPECT_EQ(bare.card.titleInfo, std::nullopt);
    EXPECT_TRUE(bare.actions.empty());
    EXPECT_EQ(Content::make(measuring, {.measuringLabel = "HOLD", .measuringDetail = "Wait"}).card.label, "HOLD");

    // A previous session that ended two hours before now.
    SessionSummary previous;
    previous.id = "2025-02-28T20:00:00Z";
    previous.startedAt = Instant::fromMillis(kStart.millis() - 4 * 3'600'000);
    previous.endedAt = Instant::fromMillis(kStart.millis() - 2 * 3'600'000);
    const Instant now = kStart;
    // With a previous session, the sub line becomes its recap relative to now and the explanation
    // moves to the title's info dot. A link still needs canOpenSession.
    const auto recap = Content::make(measuring, {.previousSession = previous, .now = now});
    EXPECT_EQ(recap.card.sub, previous.datedRecap(now));
    EXPECT_EQ(recap.card.titleInfo, Strings::popoverMeasuringDetail());
    EXPECT_TRUE(recap.actions.empty());
    const auto linked = Content::make(measuring, {.previousSession = previous, .canOpenSession = true, .now = now});
    EXPECT_EQ(actionsOf(linked), std::vector<Action>{Action::openSession});
    // The link carries the previous session's identifier.
    EXPECT_EQ(linked.sessionID, previous.id);
}
