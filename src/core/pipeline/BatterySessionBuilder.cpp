/*
 * Groups energy windows into battery sessions, newest first. Windows are sorted by start time. If
 * any window carries a session stamp, only stamped windows are used and consecutive windows with
 * the same stamp merge. Otherwise a charge rise or a long gap splits sessions. Sessions not worth
 * listing are dropped through isJournalWorthy, which, like isRunning, measures against the now the
 * caller passes.
 */
#include "core/pipeline/BatterySessionBuilder.h"

#include <algorithm>

namespace vantorel {
namespace {

// A session that ended less than this many seconds before now counts as running.
constexpr double kRunningSeconds = 180;
constexpr double kWorthyMinutes = 5;
constexpr double kUnstampedGapSeconds = 600;
constexpr double kChargeRisePoints = 1;

// A window ends at its timestamp plus its duration.
Instant windowEnd(const EnergyWindow& w) { return w.timestamp.addingSeconds(w.durationSeconds); }

// On the unstamped path the duration is wall time from start to end, gaps included. The id and
// start are both set to start, and measured seconds stay 0.
void append(std::vector<BatterySession>& out, Instant start, Instant end, double energy, Instant now) {
    const double durationMinutes = end.secondsSince(start) / 60.0;
    if (BatterySessionBuilder::isJournalWorthy(durationMinutes, start, end, now))
        out.push_back(BatterySession{start, start, end, energy, 0});
}

// Windows sorted, all carrying the session start the loop had open.
std::vector<BatterySession> byStamp(const std::vector<const EnergyWindow*>& windows, Instant now) {
    std::vector<BatterySession> sessions;
    for (const EnergyWindow* w : windows) {
        const Instant end = windowEnd(*w);
        // Only the newest session absorbs: a stamp that comes back after another
        // starts a second session with the same id.
        if (!sessions.empty() && w->sessionStartedAt && sessions.back().id == *w->sessionStartedAt) {
            BatterySession& last = sessions.back();
            // The max keeps the later end when a window that ends earlier follows a longer one.
            last.endedAt = std::max(last.endedAt, end);
            last.energyWh += w->totalEnergyWh;
            // Only window time accumulates, so gaps between stamped windows do not count toward
            // the five-minute worthiness test.
            last.measuredSeconds += w->durationSeconds;
        } else {
            const Instant start = w->sessionStartedAt.value_or(w->timestamp);
            sessions.push_back(BatterySession{start, start, end, w->totalEnergyWh, w->durationSeconds});
        }
    }
    std::vector<BatterySession> kept;
    for (const auto& s : sessions)
        if (BatterySessionBuilder::isJournalWorthy(s.measuredSeconds / 60.0, s.startedAt, s.endedAt, now))
            kept.push_back(s);
    // Built oldest first and reversed so the newest session comes first.
    std::reverse(kept.begin(), kept.end());
    return kept;
}

} // namespace

bool BatterySessionBuilder::isRunning(Instant endedAt, Instant now) {
    // Strictly less than 180 s: ended 179 s ago is running, 180 s ago is not.
    return now.secondsSince(endedAt) < kRunningSeconds;
}

// Example: a 2-minute session that started 12 minutes ago and ended 10 minutes ago is dropped. The
// same session ending 1 minute ago is kept because it is running.
bool BatterySessionBuilder::isJournalWorthy(double durationMinutes, Instant startedAt, Instant endedAt, Instant now) {
    if (durationMinutes >= kWorthyMinutes) return true;
    if (isRunning(endedAt, now)) return true;
    return now.secondsSince(startedAt) / 60.0 < kWorthyMinutes;
}

// Takes the addresses of the caller's elements, so the vector must stay alive and unchanged during
// the call.
std::vector<BatterySession> BatterySessionBuilder::sessions(const std::vector<EnergyWindow>& windows, Instant now) {
    std::vector<const EnergyWindow*> sorted;
    sorted.reserve(windows.size());
    for (const auto& w : windows) sorted.push_back(&w);
    return fromPointers(std::move(sorted), now);
}

std::vector<BatterySession> BatterySessionBuilder::fromShared(const WindowList& windows, Instant now) {
    std::vector<const EnergyWindow*> sorted;
    sorted.reserve(windows.size());
    for (const auto& w : windows) sorted.push_back(&w);
    return fromPointers(std::move(sorted), now);
}

std::vector<BatterySession> BatterySessionBuilder::fromPointers(std::vector<const EnergyWindow*> sorted, Instant now) {
    // stable_sort keeps windows with equal timestamps in their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const EnergyWindow* a, const EnergyWindow* b) { return a->timestamp < b->timestamp; });
    if (sorted.empty()) return {};

    std::vector<const EnergyWindow*> stamped;
    for (const EnergyWindow* w : sorted)
        if (w->sessionStartedAt) stamped.push_back(w);
    // One stamped window switches the whole call to stamp grouping, and unstamped windows are then
    // ignored.
    if (!stamped.empty()) return byStamp(stamped, now);

    // No stamps: a charge rise of more than a point, or (charge unknown) a gap
    // of more than ten minutes, starts a new session.
    std::vector<BatterySession> out;
    const EnergyWindow& first = *sorted.front();
    Instant start = first.timestamp;
    Instant end = windowEnd(first);
    double energy = first.totalEnergyWh;
    double lastCharge = first.lastChargePercent;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const EnergyWindow& w = *sorted[i];
        // Charge is compared only when both readings are positive, since 0 means unknown. Example:
        // a last reading of 50 % and a next first reading of 51.5 % start a new session; 51 % does
        // not.
        const bool newSession = (lastCharge > 0 && w.firstChargePercent > 0)
                                    ? w.firstChargePercent > lastCharge + kChargeRisePoints
                                    : w.timestamp.secondsSince(end) > kUnstampedGapSeconds;
        if (newSession) {
            append(out, start, end, energy, now);
            start = w.timestamp;
            energy = 0;
        }
        end = std::max(end, windowEnd(w));
        energy += w.totalEnergyWh;
        // A window without an end reading keeps the previous reading for the next comparison.
        if (w.lastChargePercent > 0) lastCharge = w.lastChargePercent;
    }
    append(out, start, end, energy, now);
    std::reverse(out.begin(), out.end());
    return out;
}

std::optional<std::string> BatterySessionBuilder::runningID(const std::vector<SessionSummary>& summaries,
                                                            Instant now) {
    // Relies on the caller's newest-first order, so only the front summary is checked.
    if (summaries.empty()) return std::nullopt;
    const SessionSummary& newest = summaries.front();
    if (!isRunning(newest.endedAt, now)) return std::nullopt;
    return newest.id;
}

} // namespace vantorel
