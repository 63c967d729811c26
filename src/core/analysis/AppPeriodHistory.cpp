/*
 * Builds one application's history over a period from session summaries. It keeps each counted
 * session in which the application appears, with its share of the measured time.
 */
#include "core/analysis/AppPeriodHistory.h"

#include "core/analysis/PeriodTotals.h"

namespace vantorel {

AppPeriodHistory AppPeriodHistory::make(std::string name, std::optional<std::string> iconPath,
                                        const std::vector<SessionSummary>& sessions) {
    AppPeriodHistory h;
    h.name = std::move(name);
    h.iconPath = std::move(iconPath);
    double measuredMinutes = 0;
    for (const auto& s : sessions) {
        // Sessions that the period totals reject add neither to the count nor to the measured
        // time.
        if (!PeriodTotals::counts(s)) continue;
        h.sessionsTotal += 1;
        measuredMinutes += s.measuredSeconds / 60.0;
        for (const auto& app : s.topApps) {
            if (app.name != h.name) continue;
            // A share of 0.25 in a 3600 s session gives 15 minutes.
            const double minutes = app.share * s.measuredSeconds / 60.0;
            h.appearances.push_back(Appearance{s, app.share, minutes});
            h.totalMinutes += minutes;
            // Only the first matching entry of a session counts.
            break;
        }
    }
    // The share is the application's minutes over all measured minutes, and zero when nothing was
    // measured.
    h.share = measuredMinutes > 0 ? h.totalMinutes / measuredMinutes : 0;
    return h;
}

} // namespace vantorel
