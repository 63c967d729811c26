/*
 * Summarizes the sleep and dark wakes inside a time interval. Episodes sorts the episodes by date
 * once and remembers each one's given position and the longest sleep, so binary searches can find
 * the episodes dated in any interval. measuredNight accepts an interval only if it spans at most a
 * day, contains a dated episode and is at least half measured sleep of 15 minutes or more. make
 * then groups the scheduled wakes in that interval by requester or by reason.
 */
#include "core/analysis/NightSummary.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace vantorel {
namespace {

// Only sleep episodes with a positive, finite length count; a missing or zero length adds nothing.
bool countsAsSleep(const SleepEpisode& e) {
    // A length that is not finite is no measurement.
    return e.kind == SleepEpisode::Kind::sleep && e.seconds && *e.seconds > 0 && std::isfinite(*e.seconds);
}

// Index range of the episodes dated inside [from, to].
std::pair<std::size_t, std::size_t> datedInside(const std::vector<SleepEpisode>& sorted, Instant from, Instant to) {
    auto lo = std::lower_bound(sorted.begin(), sorted.end(), from,
                               [](const SleepEpisode& e, Instant t) { return e.date < t; });
    // Both searches need the list sorted by date; the second search starts at lo, so hi is never
    // before lo.
    auto hi = std::upper_bound(lo, sorted.end(), to, [](Instant t, const SleepEpisode& e) { return t < e.date; });
    return {static_cast<std::size_t>(lo - sorted.begin()), static_cast<std::size_t>(hi - sorted.begin())};
}

} // namespace

NightSummary::Episodes::Episodes(const std::vector<SleepEpisode>& episodes) {
    given_.resize(episodes.size());
    // given_ starts as 0..n-1 and is sorted by date, so given_[k] is the input position of the
    // k-th episode by date. stable_sort keeps equal dates in input order.
    std::iota(given_.begin(), given_.end(), std::size_t{0});
    std::stable_sort(given_.begin(), given_.end(),
                     [&](std::size_t a, std::size_t b) { return episodes[a].date < episodes[b].date; });
    episodes_.reserve(episodes.size());
    for (auto i : given_) {
        episodes_.push_back(episodes[i]);
        // The longest sleep is taken over all episodes, so one very long sleep widens every later
        // lookup.
        if (countsAsSleep(episodes[i])) longestSleep_ = std::max(longestSleep_, *episodes[i].seconds);
    }
}

std::string NightSummary::Cause::reasonKey(SleepEpisode::WakeReason reason) {
    using R = SleepEpisode::WakeReason;
    switch (reason) {
    case R::network: return "network";
    case R::maintenance: return "maintenance";
    case R::systemService: return "systemService";
    case R::device: return "device";
    case R::user: return "user";
    case R::other: return "other";
    }
    // Reached only for a value outside the listed enumerators.
    return "other";
}

std::string NightSummary::Cause::id() const { return requester ? *requester : "reason:" + reasonKey(reason); }

double NightSummary::awakeFraction() const {
    const double night = nightSeconds();
    // The negated test also catches NaN, returning 0 instead of dividing.
    if (!(night > 0)) return 0;
    return std::min(awakeSeconds / night, 1.0);
}

double NightSummary::measuredSleep(const Episodes& episodes, Instant from, Instant to) {
    const auto& sorted = episodes.episodes_;
    // A sleep that covers `from` began at most the longest sleep before it.
    const Instant earliest = from.addingSeconds(-episodes.longestSleep_);
    // Widening the lower bound finds sleeps dated before from that still run into it. For example,
    // a 7-hour sleep starting at 22:00 counts for an interval that begins at 23:00.
    auto [first, last] = datedInside(sorted, earliest, to);
    double total = 0;
    for (std::size_t i = first; i < last; ++i) {
        const auto& e = sorted[i];
        if (!countsAsSleep(e)) continue;
        const double end = e.date.seconds() + *e.seconds;
        // Only the part of each sleep inside [from, to] counts: a sleep from 22:00 to 06:00
        // measured against 23:00 to 07:00 adds 7 hours.
        const double overlap = std::min(to.seconds(), end) - std::max(from.seconds(), e.date.seconds());
        if (overlap > 0) total += overlap;
    }
    return total;
}

// The same sum over an unsorted list, checking every episode; overlapping sleeps are each counted
// in full.
double NightSummary::measuredSleep(const std::vector<SleepEpisode>& episodes, Instant from, Instant to) {
    double total = 0;
    for (const auto& e : episodes) {
        if (!countsAsSleep(e)) continue;
        const double end = e.date.seconds() + *e.seconds;
        const double overlap = std::min(to.seconds(), end) - std::max(from.seconds(), e.date.seconds());
        if (overlap > 0) total += overlap;
    }
    return total;
}

std::optional<double> NightSummary::measuredNight(const Episodes& episodes, Instant from, Instant to) {
    const double span = to.secondsSince(from);
    // The negation also rejects NaN, and a span over 86,400 seconds (one day) is never a night.
    if (!(span <= 86'400)) return std::nullopt;
    auto [first, last] = datedInside(episodes.episodes_, from, to);
    // Fails when no episode of any kind is dated inside, even if a sleep that began earlier covers
    // the interval.
    if (first == last) return std::nullopt;
    const double slept = measuredSleep(episodes, from, to);
    // At least 900 seconds (15 minutes) of sleep is required.
    if (!(slept >= 900)) return std::nullopt;
    // Sleep must fill at least half the span: 8 hours slept allows a span of up to 16 hours.
    if (!(span <= 2 * slept)) return std::nullopt;
    return slept;
}

std::optional<double> NightSummary::measuredNight(const std::vector<SleepEpisode>& episodes, Instant from,
                                                  Instant to) {
    // Sorts a fresh copy of the episodes on each call.
    return measuredNight(Episodes(episodes), from, to);
}

bool NightSummary::isScheduledWake(const SleepEpisode& episode) {
    // A dark wake with no length, or with a length of at most 3,600 seconds, counts as scheduled.
    return episode.kind == SleepEpisode::Kind::darkWake && (!episode.seconds || *episode.seconds <= 3'600);
}

std::optional<NightSummary> NightSummary::make(const Episodes& episodes, Instant from, Instant to) {
    auto slept = measuredNight(episodes, from, to);
    if (!slept) return std::nullopt;

    // The wakes in the order they were given: it decides which reason a cause keeps.
    auto [first, last] = datedInside(episodes.episodes_, from, to);
    std::vector<std::size_t> wakes;
    for (std::size_t i = first; i < last; ++i)
        if (isScheduledWake(episodes.episodes_[i])) wakes.push_back(i);
    // A night that passes the sleep tests but has no scheduled wake yields no summary.
    if (wakes.empty()) return std::nullopt;
    std::sort(wakes.begin(), wakes.end(),
              [&](std::size_t a, std::size_t b) { return episodes.given_[a] < episodes.given_[b]; });

    NightSummary summary;
    std::unordered_map<std::string, std::size_t> byKey;
    for (auto i : wakes) {
        const auto& w = episodes.episodes_[i];
        // A wake without a length counts once but adds 0 seconds.
        const double seconds = w.seconds.value_or(0);
        summary.wakeCount += 1;
        summary.awakeSeconds += seconds;
        const std::string key = w.requester ? *w.requester : "reason:" + Cause::reasonKey(w.reason);
        // The key follows Cause::id, so wakes group by requester when present and by reason
        // otherwise. byKey holds each cause's index in causes.
        auto [it, added] = byKey.try_emplace(key, summary.causes.size());
        if (added) {
            summary.causes.push_back(Cause{w.reason, 1, seconds, w.requester});
        } else {
            auto& cause = summary.causes[it->second];
            cause.count += 1;
            cause.seconds += seconds;
            // The reason stays the first wake's, so for a requester seen with several reasons the
            // earliest given wake decides it.
            cause.requester = w.requester;
        }
    }
    // Most awake seconds come first, then most wakes, then the id text, so equal totals still sort
    // in a fixed order.
    std::sort(summary.causes.begin(), summary.causes.end(), [](const Cause& a, const Cause& b) {
        if (a.seconds != b.seconds) return a.seconds > b.seconds;
        if (a.count != b.count) return a.count > b.count;
        return a.id() < b.id();
    });
    summary.sleptSeconds = *slept;
    // spanSeconds is the whole interval, while nightSeconds adds awake and slept time, so the two
    // can differ.
    summary.spanSeconds = to.secondsSince(from);
    return summary;
}

std::optional<NightSummary> NightSummary::make(const std::vector<SleepEpisode>& episodes, Instant from, Instant to) {
    return make(Episodes(episodes), from, to);
}

} // namespace vantorel
