/*
 * Builds the text and bar values for one night's page from a session gap and its night summary.
 * Every function is static and keeps no state; formatting goes through ClockFormatter,
 * ShareFormatter and Strings for the given locale context. Both tiles and chargeNote branch on the
 * gap's ChargeStory. A flat or unexplained night gets no charge tiles, and only the unexplained
 * one gets a note. The bar's segments use a widened awake share, while the legend text keeps the
 * true one.
 */
#include "core/viewmodel/NightPage.h"

#include <algorithm>
#include <memory>

#include <unicode/calendar.h>

#include "core/analysis/ChargeStory.h"
#include "core/analysis/NightRequesterLabel.h"
#include "core/design/ClockFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/RoundedText.h"

namespace vantorel {
namespace {

// Builds a calendar in the context's time zone and date locale and asks whether the gap crosses
// midnight. The released time zone is adopted by the calendar. If the calendar fails or is
// missing, this counts as not the same day, so the title then shows both dates.
bool sameDay(const SessionGap& gap, const LocaleContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuDatesLocale(), status));
    return U_SUCCESS(status) && calendar && !gap.crossesMidnight(*calendar);
}

} // namespace

std::string NightPage::title(const SessionGap& gap, const LocaleContext& context) {
    const auto start = ClockFormatter::dayMonthWide(gap.startedAt, context);
    if (sameDay(gap, context)) return Strings::nightTitleSameDay(start);
    return Strings::nightTitle(start, ClockFormatter::dayMonthWide(gap.endedAt, context));
}

// Slept and span seconds become minutes for the duration formatter. For example, 27000 s slept is
// passed as 450 minutes.
std::string NightPage::subtitle(const SessionGap& gap, const NightSummary& summary, const LocaleContext& context) {
    return Strings::nightSubtitle(ClockFormatter::duration(summary.sleptSeconds / 60.0, context),
                                  ClockFormatter::duration(summary.spanSeconds / 60.0, context),
                                  ClockFormatter::time(gap.startedAt, context),
                                  ClockFormatter::time(gap.endedAt, context));
}

std::vector<TileContent> NightPage::tiles(const SessionGap& gap, const NightSummary& summary,
                                          const LocaleContext& context) {
    using Story = ChargeStory::Story;
    std::vector<TileContent> out;
    // The start-to-end change is built once and serves as the detail of whichever charge tile
    // appears.
    const auto change = RoundedText::of(gap.startChargePercent, gap.endChargePercent,
                                        [](std::int64_t a, std::int64_t b) { return Strings::gapChargeChange(a, b); });
    switch (ChargeStory::of(gap)) {
    case Story::gained: {
        // The gain is shown with an explicit plus. For example, 42 → 80 gives "+38".
        const auto gained = RoundedText::of(gap.endChargePercent - gap.startChargePercent,
                                            [](std::int64_t p) { return "+" + std::to_string(p); });
        out.push_back({Strings::nightTileCharged(), gained, "%", change});
        break;
    }
    // A drain gets two tiles: the signed points lost, and the hourly rate. The rate's detail is
    // the gap's length in seconds, turned into minutes for the duration formatter.
    case Story::drained:
        out.push_back({Strings::nightTileLost(),
                       ShareFormatter::signedPoints(gap.endChargePercent - gap.startChargePercent), "%", change});
        out.push_back({Strings::nightTileRate(), ShareFormatter::rate(gap.pointsPerHour(), context), std::nullopt,
                       Strings::nightTileRateDetail(
                           ClockFormatter::duration(gap.endedAt.secondsSince(gap.startedAt) / 60.0, context))});
        break;
    // Neither of these stories adds a charge tile, so the list then holds only the wake tile.
    case Story::flat:
    case Story::unexplained: break;
    }
    // The wake tile is always last, whatever the story.
    out.push_back({Strings::nightTileWakes(), std::to_string(summary.wakeCount), Strings::nightTileWakesUnit(),
                   Strings::nightTileWakesDetail(ClockFormatter::spanWithSeconds(summary.awakeSeconds, context))});
    return out;
}

std::optional<std::string> NightPage::chargeNote(const SessionGap& gap) {
    // Only an unexplained story carries a note; gained, drained and flat give none.
    if (ChargeStory::of(gap) == ChargeStory::Story::unexplained) return Strings::nightChargeUnexplained();
    return std::nullopt;
}

double NightPage::visibleAwakeShare(const NightSummary& summary) {
    // For example, an awake fraction of 0.01 is drawn as 0.05, while 0.30 stays 0.30.
    return std::max(summary.awakeFraction(), 0.05);
}

std::vector<DSSplitBar::Segment> NightPage::segments(const NightSummary& summary) {
    using Tone = DSProgressCapsule::Tone;
    const double awake = visibleAwakeShare(summary);
    // The two segments add up to one because deep is the rest after the widened awake share. For
    // example, an awake share of 0.02 becomes 0.05, which leaves 0.95 deep.
    return {{"deep", 1 - awake, Tone::neutral}, {"awake", awake, Tone::accent}};
}

std::string NightPage::asleepValue(const NightSummary& summary, const LocaleContext& context) {
    return ClockFormatter::duration(summary.deepSleepSeconds() / 60.0, context);
}

std::string NightPage::wakesValue(const NightSummary& summary, const LocaleContext& context) {
    // Uses the unwidened awakeFraction, so the text can read 1 % while the bar shows 5 %. The
    // fraction is scaled by 100 before formatting and is joined to the time by a middle dot.
    return ClockFormatter::spanWithSeconds(summary.awakeSeconds, context) + " \u00B7 " +
           Strings::nightWakesShare(ShareFormatter::rate(summary.awakeFraction() * 100, context));
}

DSBarLegend NightPage::legend(const NightSummary& summary, const LocaleContext& context) {
    using Item = DSBarLegend::Item;
    using Tone = DSProgressCapsule::Tone;
    // Each item pairs a tone with a template that wraps the value text in its localized label. The
    // tones match the neutral and accent tones of segments.
    return {{Item::toned(Tone::neutral,
                         Item::templateOf([](const std::string& v) { return Strings::nightDeepSleep(v); }),
                         asleepValue(summary, context)),
             Item::toned(Tone::accent, Item::templateOf([](const std::string& v) { return Strings::nightWakes(v); }),
                         wakesValue(summary, context))}};
}

NightPage::CauseRow NightPage::causeRow(const NightSummary::Cause& cause, const LocaleContext& context) {
    using Reason = SleepEpisode::WakeReason;
    CauseRow row;
    // A named requester takes precedence over the wake reason and always gets the clock symbol.
    // Without one, both the symbol and the title come from the reason.
    if (cause.requester) {
        row.symbol = "clock.arrow.circlepath";
        row.title = NightRequesterLabel::display(*cause.requester);
    } else {
        switch (cause.reason) {
        case Reason::network: row = {"wifi", Strings::nightCauseNetwork()}; break;
        case Reason::maintenance: row = {"clock.arrow.circlepath", Strings::nightCauseMaintenance()}; break;
        case Reason::systemService: row = {"gearshape.2", Strings::nightCauseSystem()}; break;
        case Reason::device: row = {"cable.connector", Strings::nightCauseDevice()}; break;
        case Reason::user: row = {"hand.tap", Strings::nightCauseUser()}; break;
        case Reason::other: row = {"questionmark", Strings::nightCauseOther()}; break;
        }
    }
    // Count and time are filled in after the branches because each reason case assigns the whole
    // row, which would otherwise reset them.
    row.value = Strings::nightCauseCount(cause.count);
    row.caption = ClockFormatter::spanWithSeconds(cause.seconds, context);
    return row;
}

std::vector<NightSummary::Cause> NightPage::shownCauses(const NightSummary& summary, bool showsAll) {
    // Three or fewer causes always stay whole. With four or more, the collapsed view keeps the
    // first three in the summary's own order; for example, five causes show three.
    if (showsAll || summary.causes.size() < 4) return summary.causes;
    return {summary.causes.begin(), summary.causes.begin() + 3};
}

} // namespace vantorel
