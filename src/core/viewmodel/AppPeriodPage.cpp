/*
 * Turns one application's period history into the page's three tiles and its list of run rows.
 */
#include "core/viewmodel/AppPeriodPage.h"

#include "core/design/ClockFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

// Three tiles: total cost as a duration, share as number and unit, and the run count with the
// total session count as detail.
std::vector<TileContent> AppPeriodPage::tiles(const AppPeriodHistory& history, const LocaleContext& context) {
    const auto share = ShareFormatter::parts(history.share);
    // Counts in plain digits, without grouping.
    return {{Strings::appPeriodTileCost(), ClockFormatter::duration(history.totalMinutes, context), std::nullopt,
             std::nullopt},
            {Strings::appPeriodTileShare(), share.number, share.unit, std::nullopt},
            {Strings::appPeriodTileRuns(), std::to_string(history.appearanceCount()), std::nullopt,
             Strings::appPeriodRunsDetail(std::to_string(history.sessionsTotal))}};
}

// Up to three appearances are shown whole, and so are lists of more than three. From four up, only
// the first three are shown unless all are asked for; for example, five give three.
std::vector<AppPeriodHistory::Appearance> AppPeriodPage::shownAppearances(const AppPeriodHistory& history,
                                                                          bool showsAll) {
    if (showsAll || history.appearances.size() < 4) return history.appearances;
    return {history.appearances.begin(), history.appearances.begin() + 3};
}

// The row pairs the session's day label and time spent with its share, and its subtitle shows
// start, end and wall duration.
AppPeriodPage::RunRow AppPeriodPage::row(const AppPeriodHistory::Appearance& a, Instant now,
                                         const LocaleContext& context) {
    const auto& s = a.session;
    return {s.dayLabel(now, context), ClockFormatter::spent(a.minutes, context), ShareFormatter::percent(a.share),
            Strings::statsSessionRange(ClockFormatter::time(s.startedAt, context),
                                       ClockFormatter::time(s.endedAt, context),
                                       ClockFormatter::duration(s.wallMinutes(), context))};
}

} // namespace vantorel
