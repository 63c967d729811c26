/*
 * Builds one stored summary per battery session from a set of energy windows. The windows are
 * sorted by timestamp through pointers, and the sessions come from BatterySessionBuilder, merged
 * where their start identifiers collide. Each session takes its own windows by binary search over
 * that sorted list. It asks the aggregation for group impacts, then ranks the application groups
 * and splits the unexplained baseline into hardware, CPU and graphics parts. It also tells how the
 * session began from the window just before it, and averages its power into twelve slices.
 */
#include "core/pipeline/SessionSummaryBuilder.h"

#include <algorithm>
#include <cmath>

#include "core/domain/CollectionExtensions.h"
#include "core/pipeline/BatterySessionBuilder.h"

namespace vantorel {
namespace {

constexpr int kProfileSlices = 12;
constexpr int kTopApps = 5;
constexpr int kTopIcons = 3;
constexpr int kMinWindows = 2;
const std::string kHardware = "hardware";
const std::string kUnattributedCPU = "unattributed-cpu";
const std::string kUnattributedGraphics = "unattributed-gpu-ane";

// NaN and values at or below 0 become absent; used for the battery remaining readings handed to
// SessionBoundary.
std::optional<double> positive(double v) { return v > 0 ? std::optional(v) : std::nullopt; }

// A group counts as an application only when it is flagged neither hardware, system nor
// unattributed.
bool isApplication(const GroupHistoricalImpact& g) { return !g.isHardware && !g.isSystem && !g.isUnattributed; }

// Sessions whose starts give one identifier become one: the earliest start,
// the latest end, the energy and measured time of both. The store keys
// summaries by that identifier, so two of them would overwrite each other.
std::vector<BatterySession> mergedByIdentifier(const std::vector<BatterySession>& sessions) {
    std::vector<BatterySession> merged;
    // ids[i] is the identifier of merged[i]; the two grow together, so the index found in ids
    // addresses the merged session.
    std::vector<std::string> ids;
    for (const BatterySession& s : sessions) {
        const std::string id = s.startedAt.identifier();
        const auto at = std::find(ids.begin(), ids.end(), id);
        if (at == ids.end()) {
            ids.push_back(id);
            merged.push_back(s);
            continue;
        }
        BatterySession& m = merged[static_cast<std::size_t>(at - ids.begin())];
        // The id follows the earliest start so it matches startedAt. Energy and measured time add
        // up: 1.2 Wh and 0.3 Wh become 1.5 Wh.
        m.startedAt = std::min(m.startedAt, s.startedAt);
        m.id = m.startedAt;
        m.endedAt = std::max(m.endedAt, s.endedAt);
        m.energyWh += s.energyWh;
        m.measuredSeconds += s.measuredSeconds;
    }
    return merged;
}

} // namespace

std::vector<SessionSummary> SessionSummaryBuilder::summaries(const std::vector<EnergyWindow>& windows,
                                                             const std::optional<EnergyWindow>& anchor,
                                                             const EnergyAggregationServiceProtocol& aggregation,
                                                             Instant now, const std::optional<std::string>& osVersion) {
    // Sorted once by reference; each session copies only its own windows.
    std::vector<const EnergyWindow*> sorted;
    sorted.reserve(windows.size());
    for (const auto& w : windows) sorted.push_back(&w);
    // Stable, so windows with equal timestamps keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const EnergyWindow* a, const EnergyWindow* b) { return a->timestamp < b->timestamp; });
    // First window whose timestamp is at or after t.
    const auto firstAtOrAfter = [&](Instant t) {
        return std::lower_bound(sorted.begin(), sorted.end(), t,
                                [](const EnergyWindow* w, Instant v) { return w->timestamp < v; });
    };
    // First window whose timestamp is strictly after t; with firstAtOrAfter this selects the
    // windows stamped from startedAt through endedAt inclusive.
    const auto firstAfter = [&](Instant t) {
        return std::upper_bound(sorted.begin(), sorted.end(), t,
                                [](Instant v, const EnergyWindow* w) { return v < w->timestamp; });
    };

    // The session builder sorts stably too, so it sees the same order.
    const auto sessions = mergedByIdentifier(BatterySessionBuilder::sessions(windows, now));

    std::vector<SessionSummary> out;
    out.reserve(sessions.size());
    for (const BatterySession& session : sessions) {
        const auto begin = firstAtOrAfter(session.startedAt);
        // If endedAt lies before startedAt, end is lifted to begin, so the range is empty rather
        // than of negative length.
        const auto end = std::max(begin, firstAfter(session.endedAt));
        std::vector<EnergyWindow> own;
        own.reserve(static_cast<std::size_t>(end - begin));
        for (auto it = begin; it != end; ++it) own.push_back(**it);

        // Impacts come from this session's windows alone, with 2 passed as the minimum window
        // count.
        const auto groups = aggregation.historicalGroupImpact(own, std::nullopt, kMinWindows, std::nullopt);
        std::vector<GroupHistoricalImpact> applications;
        for (const auto& g : groups)
            if (isApplication(g)) applications.push_back(g);
        // Highest consumed percent first, with name and key passed as further ordering keys.
        const auto ranked = sortedDescending(
            applications, [](const GroupHistoricalImpact& g) { return g.consumedPct; },
            [](const GroupHistoricalImpact& g) -> const std::string& { return g.name; },
            [](const GroupHistoricalImpact& g) -> const std::string& { return g.key; });

        // Example: applications totalling 60 % leave a baseline of 0.4. With unattributed CPU at
        // 0.1 and graphics at 0.05, hardware is 0.25, and it is floored at 0 if the unattributed
        // parts exceed the baseline.
        const double baseline = baselineShare(ranked);
        // Looked up in all groups, not just the ranked applications.
        const double cpu = std::max(0.0, share(kUnattributedCPU, groups));
        const double graphics = std::max(0.0, share(kUnattributedGraphics, groups));
        const double hardware = std::max(0.0, baseline - cpu - graphics);

        // The window right before the session in the sorted list. Only when the session starts at
        // the first window is the anchor used, and then only if it is earlier than the start.
        const EnergyWindow* before = nullptr;
        if (begin != sorted.begin()) before = *std::prev(begin);
        else if (anchor && anchor->timestamp < session.startedAt) before = &*anchor;
        const Origin o = origin(before, own.empty() ? nullptr : &own.front());

        SessionSummary s;
        s.id = session.startedAt.identifier();
        s.startedAt = session.startedAt;
        s.endedAt = session.endedAt;
        s.energyWh = session.energyWh;
        // Charge percents fall back to 0 when the session has no windows.
        s.startChargePercent = own.empty() ? 0 : own.front().firstChargePercent;
        s.endChargePercent = own.empty() ? 0 : own.back().lastChargePercent;
        if (!ranked.empty()) s.topAppName = ranked.front().name;
        // Only the top three ranked applications are tried, and those without an icon are skipped,
        // so fewer than three paths may be listed.
        for (std::size_t i = 0; i < ranked.size() && i < kTopIcons; ++i)
            if (ranked[i].iconPath) s.topAppPaths.push_back(*ranked[i].iconPath);
        s.topApps = composition(ranked);
        s.powerProfile = profile(own);
        s.baselineShare = baseline;
        // Parts are listed in the order hardware, CPU, graphics, and only those above 0.
        for (const auto& [key, part] : {std::pair{&kHardware, hardware}, std::pair{&kUnattributedCPU, cpu},
                                        std::pair{&kUnattributedGraphics, graphics}})
            if (part > 0) s.baselineParts.push_back(SessionBaselinePart{*key, part});
        // Summed from the session's own windows, not taken from the session's measured seconds.
        for (const auto& w : own) s.measuredSeconds += w.durationSeconds;
        s.startReason = o.reason;
        s.sleepSecondsBefore = o.sleptSeconds;
        s.osVersion = osVersion;
        out.push_back(std::move(s));
    }
    return out;
}

double SessionSummaryBuilder::baselineShare(const std::vector<GroupHistoricalImpact>& ranked) {
    // No applications yields 0, not a full baseline.
    if (ranked.empty()) return 0;
    double total = 0;
    for (const auto& g : ranked) total += g.consumedPct;
    // Shares are in percent. Applications at 35 % and 25 % leave 0.4, and a total above 100 % is
    // floored to 0.
    return std::max(0.0, 1 - total / 100);
}

double SessionSummaryBuilder::share(std::string_view of, const std::vector<GroupHistoricalImpact>& in) {
    // First match wins; a later group with the same key is ignored.
    for (const auto& g : in)
        if (g.key == of) return g.consumedPct / 100;
    return 0;
}

SessionSummaryBuilder::Origin SessionSummaryBuilder::origin(const EnergyWindow* before, const EnergyWindow* of) {
    if (!before || !of) return {};
    // The earlier observation sits at the end of `before`, its timestamp plus its duration; the
    // later one at the start of `of`.
    const SessionBoundary::Observation earlier{before->timestamp.addingSeconds(before->durationSeconds),
                                               before->uptimeSeconds,
                                               positive(before->lastRawRemainingWh),
                                               positive(before->lastRawRemainingMAh),
                                               std::nullopt,
                                               true};
    const SessionBoundary::Observation later{of->timestamp,
                                             of->uptimeSeconds,
                                             positive(of->firstRemainingWh),
                                             positive(of->lastRawRemainingMAh),
                                             std::nullopt,
                                             true};
    // Without a positive uptime on both sides there is no reason and 0 s slept.
    if (!(earlier.uptime > 0 && later.uptime > 0)) return {};

    // The machine cannot have slept longer than the gap, nor, after a reboot,
    // during the time it has been up since: at most the gap less that uptime.
    const double gap = std::max(0.0, later.date.secondsSince(earlier.date));
    // A smaller later uptime means a reboot, so the machine was awake for the whole later uptime.
    // Example: gap 3600 s with uptimes 10000 and 10600 gives 600 awake and 3000 slept; a later
    // uptime of 200 gives 3400 slept.
    const double awake = later.uptime < earlier.uptime ? later.uptime : later.uptime - earlier.uptime;
    double slept = std::clamp(gap - awake, 0.0, gap);
    // Catches a non-finite result from non-finite timestamps or uptimes.
    if (!std::isfinite(slept)) slept = 0;
    return {SessionBoundary::boundary(earlier, later), slept};
}

std::vector<SessionApp> SessionSummaryBuilder::composition(const std::vector<GroupHistoricalImpact>& ranked) {
    std::vector<SessionApp> apps;
    for (std::size_t i = 0; i < ranked.size() && i < kTopApps; ++i) {
        const auto& g = ranked[i];
        // Shares at or below 0 are dropped, and each share is capped at 1.
        if (g.consumedPct > 0) apps.push_back(SessionApp{g.name, g.iconPath, std::min(g.consumedPct / 100, 1.0)});
    }
    return apps;
}

std::vector<double> SessionSummaryBuilder::profile(const std::vector<EnergyWindow>& windows) {
    if (windows.empty()) return {};
    // The windows must already be sorted, since the span is measured from the first window's
    // timestamp.
    const Instant start = windows.front().timestamp;
    double span = 0; // seconds from start to the latest end
    for (const auto& w : windows) span = std::max(span, w.timestamp.secondsSince(start) + w.durationSeconds);
    const double step = span / kProfileSlices;
    // Also rejects a NaN span.
    if (!(span > 0) || !(step > 0)) return {};

    std::vector<double> energy(kProfileSlices, 0.0), seconds(kProfileSlices, 0.0);
    for (const auto& w : windows) {
        // Placed by its start alone, even when it reaches into the next slice.
        const double at = std::floor(w.timestamp.secondsSince(start) / step);
        // Example: a span of 1080 s gives a 90 s step, so a window starting 200 s in lands in
        // slice 2. The clamp keeps an offset below 0 or at the very end inside slices 0 to 11.
        const auto slice = static_cast<std::size_t>(std::clamp(at, 0.0, double(kProfileSlices - 1)));
        energy[slice] += w.totalEnergyWh;
        seconds[slice] += w.durationSeconds;
    }
    std::vector<double> watts(kProfileSlices, 0.0);
    for (std::size_t i = 0; i < watts.size(); ++i)
        if (seconds[i] > 0) watts[i] = energy[i] / (seconds[i] / 3600);
    return watts;
}

} // namespace vantorel
