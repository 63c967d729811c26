/*
 * Builds the period breakdown's rows from PeriodTotals. Each application up to the collapse limit
 * gets its own row with a formatted duration and share, and the rest are folded into one "Other"
 * row. A baseline row is added when the baseline share is positive. The showsAll flag chooses
 * between collapsed and expanded, and the content is rebuilt for each state.
 */
#include "core/viewmodel/PeriodBreakdownSection.h"

#include "core/design/ClockFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

PeriodBreakdownSection::Content PeriodBreakdownSection::content(const PeriodTotals& totals,
                                                                const std::string& periodTitle, bool showsAll,
                                                                const LocaleContext& context) {
    Content c;
    c.title = Strings::statsBreakdownTitle(periodTitle);
    const auto& apps = totals.apps;
    // Collapsed lists with three or more apps show only the first two, e.g. five apps collapsed
    // gives visible 2 and hidden 3. Lists of two or fewer show whole in both states, so they never
    // get an "Other" row.
    const std::size_t visible = showsAll || apps.size() <= 2 ? apps.size() : 2;
    for (std::size_t i = 0; i < visible; ++i)
        c.apps.push_back({apps[i], {}, apps[i].name, ClockFormatter::duration(apps[i].minutes, context),
                          ShareFormatter::percent(apps[i].share)});
    const std::size_t hidden = apps.size() - visible;
    if (hidden >= 1) {
        double minutes = 0;
        double share = 0;
        for (std::size_t i = visible; i < apps.size(); ++i) {
            minutes += apps[i].minutes;
            share += apps[i].share;
        }
        c.apps.push_back({std::nullopt, "ellipsis", Strings::statsOtherApps(static_cast<std::int64_t>(hidden)),
                          ClockFormatter::duration(minutes, context), ShareFormatter::percent(share)});
        c.hasOtherRow = true;
    }
    // The collapse link needs both the expanded state and at least three apps, since shorter lists
    // look the same when collapsed.
    c.showsCollapseLink = apps.size() >= 3 && showsAll;
    // Baseline minutes are the measured seconds times the share, over 60, e.g. 7200 s at 0.25
    // gives 30 minutes.
    if (totals.baselineShare > 0)
        c.baseline = Row{std::nullopt, "macwindow", Strings::powerRestTitle(),
                         ClockFormatter::duration(totals.measuredSeconds * totals.baselineShare / 60.0, context),
                         ShareFormatter::percent(totals.baselineShare)};
    return c;
}

} // namespace vantorel
