/*
 * Tracks the current battery session from successive snapshots: how long it has been measured and
 * how much charge it used. trackSession runs for each reading. It updates the session summary,
 * passes a changed session start through onMain, and bumps powerEpoch_ when the power source
 * flips. On unplug it also records lastUnplugAt_, resets the history period to thirty minutes and
 * refreshes the journal. sessionProgress ends a session after 30 seconds on mains without a charge
 * drop, or at a SessionBoundary between readings. It restores an open session from stored windows
 * when none is running, and adds time and mAh only across short steps.
 */
#include <algorithm>

#include "core/store/AppDatabase.h"
#include "core/viewmodel/ContentViewModel.h"

namespace vantorel {
namespace {

// Only windows from the last two hours are searched when restoring a session.
constexpr double restoreLookBackSeconds = 7200;
constexpr double longestCountedStepSeconds = 40;
// Time on mains before a non-falling charge ends the session.
constexpr double mainsGraceSeconds = 30;

// Zero and negative values become empty, so a 0 % charge or a missing pack reading counts as
// unknown.
std::optional<double> positive(double v) { return v > 0 ? std::optional<double>(v) : std::nullopt; }

} // namespace

void ContentViewModel::trackSession(const LiveBattery& battery) {
    auto& q = *q_;
    q.lastSessionSummary = sessionProgress(battery.snapshot, battery.powerSource);
    // Runs before the source check, so a new session start is handed over even from a reading
    // without a power source.
    handOverSessionStart();
    if (!battery.powerSource) return;
    const bool onBattery = *battery.powerSource == PowerSource::battery;
    // Everything below runs only when the source changes, not on every reading.
    if (onBattery == q.isOnBattery) return;
    q.isOnBattery = onBattery;
    onMain([](ContentViewModel& self) { ++self.powerEpoch_; });
    if (!onBattery) return;
    onMain([at = battery.snapshot.timestamp](ContentViewModel& self) {
        self.lastUnplugAt_ = at;
        self.selectHistoryPeriod(HistoryPeriod::thirtyMinutes);
    });
    // The journal is refreshed only on unplug, not on plugging in.
    refreshJournal();
}

void ContentViewModel::handOverSessionStart() {
    auto& q = *q_;
    // Posts through onMain only when the start differs from the last value handed over.
    if (q.sessionStart == q.handedOverSessionStart) return;
    q.handedOverSessionStart = q.sessionStart;
    onMain([start = q.sessionStart](ContentViewModel& self) { self.sessionStartOnMain_ = start; });
}

ContentViewModel::SessionProgress ContentViewModel::sessionProgress(const BatterySnapshot& s,
                                                                    std::optional<PowerSource> source) {
    auto& q = *q_;
    // A lambda, so on the battery path minutes are read after the accumulation below.
    const auto minutes = [&q]() -> std::optional<double> {
        if (!q.sessionStart) return std::nullopt;
        return q.sessionMeasuredSeconds / 60;
    };

    if (source != PowerSource::battery) {
        if (!q.onACSince) q.onACSince = s.timestamp;
        const double onMains = s.timestamp.secondsSince(*q.onACSince);
        // With no battery charge recorded the comparison uses 0, so any charge counts as not
        // lower. Example: unplugged at 40 %, then 45 s on mains at 41 % resets the session, while
        // 38 % keeps it.
        const bool notLower = s.chargePercent >= q.lastOnBatteryCharge.value_or(0);
        // A short stay, or one on which the charge keeps falling, keeps the session.
        if (onMains >= mainsGraceSeconds && notLower) {
            resetSession();
            return {};
        }
        return {minutes(), spentPercent(s.fullChargeMAh)};
    }

    q.onACSince.reset();
    const SessionBoundary::Observation current{
        .date = s.timestamp,
        .uptime = toSeconds(clock_.uptime()),
        .packWh = s.rawRemainingWh,
        .packMAh = s.rawRemainingMAh,
        .fullMAh = s.fullChargeMAh,
        .isOnBattery = s.isOnBattery,
    };
    if (q.lastObservation && SessionBoundary::boundary(*q.lastObservation, current)) resetSession();
    if (!q.sessionStart) restoreSession(current, s);
    if (!q.sessionStart) {
        q.sessionStart = s.timestamp;
        // A 0 % charge leaves the start percent unknown.
        q.sessionStartPercent = positive(s.chargePercent);
        q.sessionMeasuredSeconds = 0;
        q.sessionSpentMAh = 0;
    }
    if (q.lastOnBatteryTimestamp) {
        const double step = s.timestamp.secondsSince(*q.lastOnBatteryTimestamp);
        // A longer step is a sleep or a stalled loop: not measured time.
        if (step > 0 && step <= longestCountedStepSeconds) {
            q.sessionMeasuredSeconds += step;
            if (q.lastPackMAh && s.rawRemainingMAh)
                q.sessionSpentMAh += std::max(0.0, *q.lastPackMAh - *s.rawRemainingMAh);
        }
    }
    q.lastPackMAh = s.rawRemainingMAh;
    q.lastOnBatteryCharge = s.chargePercent;
    q.lastOnBatteryTimestamp = s.timestamp;
    SessionProgress result{minutes(), spentPercent(s.fullChargeMAh)};
    q.lastObservation = current;
    return result;
}

void ContentViewModel::restoreSession(const SessionBoundary::Observation& observation,
                                      const BatterySnapshot& snapshot) {
    auto& q = *q_;
    const auto windows =
        appDatabase_.completedWindows(snapshot.timestamp.addingSeconds(-restoreLookBackSeconds)).toVector();
    if (windows.empty()) return;
    // The latest window is found by timestamp, not by its place in the list.
    const EnergyWindow* latest = &windows.front();
    for (const auto& w : windows)
        if (w.timestamp > latest->timestamp) latest = &w;
    // Restoring needs a recorded session start and a positive uptime on the latest window.
    if (!latest->sessionStartedAt || !(latest->uptimeSeconds > 0)) return;

    const SessionBoundary::Observation end{
        .date = latest->timestamp.addingSeconds(latest->durationSeconds),
        .uptime = latest->uptimeSeconds,
        .packWh = positive(latest->lastRawRemainingWh),
        .packMAh = positive(latest->lastRawRemainingMAh),
        .fullMAh = snapshot.fullChargeMAh,
        .isOnBattery = true,
    };
    if (SessionBoundary::boundary(end, observation)) return;

    const auto startedAt = *latest->sessionStartedAt;
    std::vector<const EnergyWindow*> run;
    // The run always includes the latest window; its front and back are first and last in stored
    // order.
    for (const auto& w : windows)
        if (w.sessionStartedAt == startedAt) run.push_back(&w);

    q.sessionStart = startedAt;
    q.sessionStartPercent = positive(run.front()->firstChargePercent);
    q.sessionMeasuredSeconds = 0;
    for (const auto* w : run) q.sessionMeasuredSeconds += w->durationSeconds;
    const double first = run.front()->firstChargePercent;
    const double last = run.back()->lastChargePercent;
    if (first > 0 && last > 0 && first >= last && snapshot.fullChargeMAh)
        q.sessionSpentMAh = (first - last) / 100 * *snapshot.fullChargeMAh;
    // The current sample adds no time of its own.
    q.lastPackMAh.reset();
    // With no previous reading, the next step starts counting from the current sample.
    q.lastOnBatteryTimestamp.reset();
}

void ContentViewModel::resetSession() {
    auto& q = *q_;
    q.sessionStart.reset();
    q.sessionStartPercent.reset();
    q.lastPackMAh.reset();
    q.lastOnBatteryCharge.reset();
    q.lastOnBatteryTimestamp.reset();
    q.sessionMeasuredSeconds = 0;
    q.sessionSpentMAh = 0;
}

std::optional<double> ContentViewModel::spentPercent(std::optional<double> fullMAh) const {
    // Example: 500 mAh of 5000 gives 10 %. The result is capped at 100, and there is none without
    // a session or a positive capacity.
    if (!q_->sessionStart || !fullMAh || !(*fullMAh > 0)) return std::nullopt;
    return std::min(q_->sessionSpentMAh / *fullMAh * 100, 100.0);
}

} // namespace vantorel
