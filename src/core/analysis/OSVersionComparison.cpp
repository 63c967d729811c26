/*
 * Compares the two operating-system versions whose trustworthy sessions ended most recently.
 * Sessions are grouped by version, and the groups are ordered by their latest session end. The
 * first two groups become after and before, and each side averages the positive watts and any
 * available charge rates.
 */
#include "core/analysis/OSVersionComparison.h"

#include <algorithm>
#include <map>

namespace vantorel {

std::optional<OSVersionComparison::Side> OSVersionComparison::side(
    const std::string& version, const std::vector<const SessionSummary*>& sessions) {
    // A version with fewer than 10 sessions gives no side, and so no comparison.
    if (sessions.size() < 10) return std::nullopt;
    double wattsSum = 0;
    int wattsCount = 0;
    double rateSum = 0;
    int rateCount = 0;
    for (const auto* s : sessions) {
        const double w = s->averageWatts();
        // Sessions with zero watts still count in sessionCount but not in the watts average.
        if (w > 0) {
            wattsSum += w;
            ++wattsCount;
        }
        if (auto r = s->pointsPerHour()) {
            rateSum += *r;
            ++rateCount;
        }
    }
    if (wattsCount == 0) return std::nullopt;
    Side side;
    side.version = version;
    side.sessionCount = static_cast<int>(sessions.size());
    side.averageWatts = wattsSum / wattsCount;
    // Left empty when no session reports a rate.
    if (rateCount > 0) side.pointsPerHour = rateSum / rateCount;
    return side;
}

std::optional<OSVersionComparison> OSVersionComparison::make(const std::vector<SessionSummary>& sessions) {
    struct Group {
        Instant latest;
        std::vector<const SessionSummary*> sessions;
    };
    std::map<std::string, Group> groups;
    for (const auto& s : sessions) {
        if (!s.osVersion || !s.isTrustworthy()) continue;
        // Groups hold pointers into the caller's sessions, used only within this call; a group's
        // latest starts at its first session's end.
        auto [it, added] = groups.try_emplace(*s.osVersion, Group{s.endedAt, {}});
        it->second.latest = std::max(it->second.latest, s.endedAt);
        it->second.sessions.push_back(&s);
    }
    if (groups.size() < 2) return std::nullopt;
    std::vector<std::pair<const std::string*, const Group*>> order;
    for (const auto& [version, group] : groups) order.emplace_back(&version, &group);
    // Latest session end first; equal ends fall back to the version text so the order is stable.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second->latest > b.second->latest; });
    // Only the two most recent versions are compared, and older groups are ignored.
    auto after = side(*order[0].first, order[0].second->sessions);
    auto before = side(*order[1].first, order[1].second->sessions);
    if (!after || !before) return std::nullopt;
    return OSVersionComparison{*before, *after};
}

} // namespace vantorel
