/*
 * Builds and sends one summary of the closed usage week. `reportIfDue` checks at most once per
 * `checkInterval`, asks the counters to close the week, works out the week index and sleep share,
 * then asks for the notification permission through a callback that may answer later. That
 * callback hands the facts to `finish`, which adds the snapshot's counts and the sources' current
 * values and sends the bucketed `WeekPulse` through the funnel. The weak pointer to `alive_` keeps
 * a late answer from touching a destroyed reporter. `sleepShare` and `floorEvidence` are static
 * helpers that callers can use as sources.
 */
#include "core/analytics/PulseReporter.h"

#include <algorithm>
#include <cmath>

#include "core/analysis/SessionFeed.h"
#include "core/analysis/SessionGap.h"
#include "core/pipeline/EnergyWindowShares.h"

namespace vantorel {
namespace {

constexpr double defaultLowFloor = 4.5;
constexpr double defaultHighFloor = 8.5;

} // namespace

PulseReporter::PulseReporter(FunnelTracker& funnel, UsageCounters& counters, Sources sources)
    : funnel_(funnel), counters_(counters), sources_(std::move(sources)) {}

void PulseReporter::reportIfDue(Instant now) {
    // The first call always goes through because `lastCheck_` starts empty; after that, calls
    // within 3600 seconds of the last check return here.
    if (lastCheck_ && now.secondsSince(*lastCheck_) < checkInterval) return;
    // The check time is stored before the roll-over, so a week that is not yet closed is looked at
    // again only an hour later.
    lastCheck_ = now;
    const auto snapshot = counters_.rollOver(now, weekSeconds);
    // `rollOver` has already cleared the stored counts when it returns a snapshot, so a closed
    // week with no battery days is dropped for good.
    if (!snapshot || snapshot->batteryDays == 0) return;

    // With no install date, the elapsed time is 0 and the week index comes out as 1.
    const Instant installed = funnel_.installedAt().value_or(now);
    WeekPulse::Raw raw;
    // Weeks count from 1. For example, 10 days after install gives 864000 / 604800 = 1.43, which
    // truncates to 1, plus 1 gives week 2.
    raw.weeksSinceInstall = static_cast<std::int64_t>(std::trunc(now.secondsSince(installed) / weekSeconds)) + 1;
    raw.sleepShare = sources_.sessions ? sleepShare(sources_.sessions(), snapshot->startedAt, now) : std::nullopt;
    // The permission as it is when the pulse goes, not as it was at launch.
    auto send = [this, alive = std::weak_ptr<bool>(alive_), answered = std::make_shared<bool>(false), raw,
                 snapshot = *snapshot](NotifyAuth auth) mutable {
        // `alive` expires when the reporter and its `alive_` are destroyed. `answered` is shared
        // by every copy of this lambda, so a second answer is ignored.
        if (alive.expired() || *answered) return;
        *answered = true;
        raw.notifyAuth = auth;
        finish(raw, snapshot);
    };
    // With no permission source, the pulse is finished at once with `unknown`.
    if (sources_.notifyAuth) sources_.notifyAuth(std::move(send));
    else send(NotifyAuth::unknown);
}

// Savings and floor are read now, at send time; with no source they become 0 and nothing.
void PulseReporter::finish(WeekPulse::Raw raw, const UsageCounters::Snapshot& snapshot) {
    raw.topCard = snapshot.topCard();
    raw.savedMinutes = sources_.savings ? sources_.savings() : 0;
    raw.floor = sources_.floor ? sources_.floor() : std::nullopt;
    raw.batteryDays = snapshot.batteryDays;
    raw.popoverOpens = snapshot.popoverOpens;
    raw.statsOpens = snapshot.statsOpens;
    raw.quits = snapshot.quits;
    raw.heroShare = snapshot.heroShare();
    raw.nightsOpened = snapshot.nightsOpened;
    raw.notifyShown = snapshot.notifyShown();
    raw.notifyTapped = snapshot.notifyTapped();
    raw.notifyShownByKind = snapshot.notifyShownByKind;
    raw.notifyTappedByKind = snapshot.notifyTappedByKind;
    funnel_.send(WeekPulse(raw));
}

// Only sessions that start within [from, to], both ends inclusive, are kept, and only gaps between
// those kept sessions count.
std::optional<double> PulseReporter::sleepShare(const std::vector<SessionSummary>& sessions, Instant from, Instant to) {
    std::vector<SessionSummary> kept;
    for (auto& s : SessionFeed::visible(sessions, to))
        if (s.startedAt >= from && s.startedAt <= to) kept.push_back(std::move(s));

    double awake = 0;
    // Awake drain is the charge spent inside the sessions; a session without a measurement adds 0.
    for (const auto& s : kept) awake += s.chargeSpentPercent().value_or(0);
    double asleep = 0;
    double unmeasured = 0;
    for (const auto& gap : SessionGap::between(kept)) {
        if (gap.startedAt < from || gap.startedAt > to) continue;
        // Only lost charge counts. A gap where charge rose adds 0, and gap kinds other than slept
        // and unmeasured add nothing.
        const double lost = std::max(0.0, -gap.chargeDeltaPoints());
        if (gap.kind == SessionGap::Kind::slept) asleep += lost;
        if (gap.kind == SessionGap::Kind::unmeasured) unmeasured += lost;
    }
    const double total = awake + asleep + unmeasured;
    // This also returns nothing when the total is NaN. For example, awake 30, slept 10 and
    // unmeasured 0 gives 10 / 40 = 0.25.
    if (!(total > 0)) return std::nullopt;
    return asleep / total;
}

std::optional<FloorPulse> PulseReporter::floorEvidence(
    const FloorRegressionStore& store,
    const std::function<std::vector<EnergyWindow>(Instant since)>& completedWindowsSince, Instant now) {
    const auto configurations = store.configurations();
    if (configurations.empty()) return std::nullopt;
    // `max_element` keeps the first of equal counts, so ties go to the earlier configuration.
    const auto chosen = std::max_element(configurations.begin(), configurations.end(),
                                         [](const auto& a, const auto& b) { return a.count < b.count; });
    const auto bounds = store.floorBounds(chosen->key);
    const auto low = bounds ? bounds->low : defaultLowFloor;
    const auto high = bounds ? bounds->high : defaultHighFloor;
    // The loop's central floor: its fallback raised to the low bound, capped at the high one.
    const double floorInUse = std::min(std::max(EnergyWindowShares::fallbackFloorWatts, low), high);
    std::optional<double> ownFloor;
    std::optional<double> ceiling;
    // Without a fit, the own floor and ceiling stay empty.
    if (chosen->fit) {
        ownFloor = chosen->fit->floorWatts;
        ceiling = chosen->fit->quietFloorCeilingWatts;
    }
    // Windows cover the week before `now`; with no source the list is empty. The last argument
    // below records whether the bounds came from the store.
    const auto windows = completedWindowsSince ? completedWindowsSince(now.addingSeconds(-weekSeconds))
                                               : std::vector<EnergyWindow>{};
    return FloorPulse::make(windows, floorInUse, ownFloor, ceiling, bounds.has_value());
}

} // namespace vantorel
