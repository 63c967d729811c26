/*
 * Adds up a period's counted sessions: time measured, charge lost, each app's minutes and the
 * baseline share weighted by session length. Apps from all sessions are merged by name in
 * first-seen order. Each app then gets its share of all measured minutes, and the list is sorted.
 */
#include "core/analysis/PeriodTotals.h"

#include <algorithm>
#include <unordered_map>

namespace vantorel {

bool PeriodTotals::counts(const SessionSummary& session) {
    return session.isTrustworthy() && session.hasMachineShares();
}

PeriodTotals PeriodTotals::make(const std::vector<SessionSummary>& sessions, int days) {
    PeriodTotals t;
    t.days = days;
    double weightedBaseline = 0;
    std::unordered_map<std::string, std::size_t> appIndex;
    for (const auto& s : sessions) {
        if (!counts(s)) continue;
        t.sessionCount += 1;
        t.measuredSeconds += s.measuredSeconds;
        // Only a real drop counts: 80 to 50 adds 30, while a rise or a missing reading adds
        // nothing.
        if (s.startChargePercent > 0 && s.endChargePercent > 0 && s.endChargePercent < s.startChargePercent)
            t.chargeDropPoints += s.startChargePercent - s.endChargePercent;
        weightedBaseline += s.baselineShare * s.measuredSeconds;
        for (const auto& app : s.topApps) {
            auto [it, added] = appIndex.try_emplace(app.name, t.apps.size());
            if (added) t.apps.push_back(AppTotal{app.name, app.iconPath, 0, 0});
            // In a 30-minute session, an app with share 0.4 gains 12 minutes.
            t.apps[it->second].minutes += s.measuredSeconds / 60.0 * app.share;
        }
    }
    // Every session that fails counts is reported as skipped.
    t.skippedCount = static_cast<int>(sessions.size()) - t.sessionCount;
    const double totalMinutes = t.measuredSeconds / 60.0;
    for (auto& app : t.apps) app.share = totalMinutes > 0 ? app.minutes / totalMinutes : 0;
    std::stable_sort(t.apps.begin(), t.apps.end(), [](const AppTotal& a, const AppTotal& b) {
        if (a.minutes != b.minutes) return a.minutes > b.minutes;
        return a.name < b.name;
    });
    // Sessions of 10 and 30 minutes with baselines 0.2 and 0.6 give (2 + 18) / 40 = 0.5.
    t.baselineShare = t.measuredSeconds > 0 ? weightedBaseline / t.measuredSeconds : 0;
    return t;
}

// Fewer than 1 day gives 0 rather than dividing by zero or by a negative count.
double PeriodTotals::hoursPerDay() const { return days < 1 ? 0 : measuredSeconds / 3'600.0 / days; }

double PeriodTotals::chargePointsPerDay() const { return days < 1 ? 0 : chargeDropPoints / days; }

} // namespace vantorel
