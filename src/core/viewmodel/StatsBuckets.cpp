/*
 * Cuts stored energy windows into the columns of the statistics overview. Windows are sorted by
 * timestamp and kept from the newest battery session's start on, or all kept when there are no
 * sessions. They are then filtered to usable measurements. What remains is cut into buckets whose
 * width lets the span fit in at most 12. Each bucket sums the windows that started in it,
 * splitting their energy into the part attributed to non-system processes and the rest.
 */
#include "core/viewmodel/StatsBuckets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/pipeline/EnergyWindowShares.h"

namespace vantorel {
namespace {

// Candidate widths in minutes, smallest first; bucketWidth takes the first one that fits.
constexpr std::array<double, 11> kWidthMinutes{5, 10, 15, 20, 30, 60, 120, 240, 360, 720, 1440};
constexpr double kMaxBuckets = 12;
constexpr double kDaySeconds = 86'400;

using Ptrs = std::vector<const EnergyWindow*>;

// The start of the session that started last; the first of equal starts.
std::optional<Instant> newestStart(const std::vector<BatterySession>& sessions) {
    if (sessions.empty()) return std::nullopt;
    const BatterySession* newest = &sessions.front();
    for (const auto& s : sessions)
        if (s.startedAt > newest->startedAt) newest = &s;
    return newest->startedAt;
}

Ptrs sortedScope(Ptrs windows, const std::vector<BatterySession>& sessions) {
    // The sort is stable, so windows with equal timestamps keep their input order.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const EnergyWindow* a, const EnergyWindow* b) { return a->timestamp < b->timestamp; });
    if (const auto start = newestStart(sessions))
        std::erase_if(windows, [&](const EnergyWindow* w) { return w->timestamp < *start; });
    return windows;
}

Ptrs usable(Ptrs windows, const std::vector<BatterySession>& sessions) {
    auto scoped = sortedScope(std::move(windows), sessions);
    std::erase_if(scoped, [](const EnergyWindow* w) { return !EnergyWindowShares::isUsableMeasurement(*w); });
    return scoped;
}

double appEnergy(const EnergyWindow& w) {
    const double managed = EnergyWindowShares::managedFraction(w);
    const double named = EnergyWindowShares::namedShareOfManaged(w);
    const double gpu = EnergyWindowShares::gpuEnergyFactor(w);
    double sum = 0;
    for (const auto& p : w.processEnergyList) {
        if (EnergyImpactGroupingService::isSystemBucket(p)) continue;
        // Each process's energy is scaled by the managed fraction and the named share of it, then
        // its GPU energy, scaled by the GPU factor, is added. System buckets are left to the
        // baseline.
        sum += p.energyWh * managed * named + p.gpuWh * gpu;
    }
    return sum;
}

std::vector<StatsBucket> cut(const Ptrs& windows) {
    if (windows.empty()) return {};
    const Instant start = windows.front()->timestamp;
    Instant end = start;
    // The end is the latest window finish rather than the last window's start, since durations
    // differ.
    for (const auto* w : windows) end = std::max(end, w->timestamp.addingSeconds(w->durationSeconds));
    if (!(end > start)) return {};
    const double width = StatsBuckets::bucketWidth(end.secondsSince(start));
    if (!(width > 0)) return {};

    // Buckets are aligned to whole multiples of the width. For example, with a 900 s width and a
    // start at 1000 s, the origin is 900 s.
    const Instant origin = Instant::fromSeconds(width * std::floor(start.seconds() / width));
    // Continuing that example with an end at 10900 s: 10000 / 900 is about 11.1, which rounds up
    // to 12 slots. At least one slot always exists.
    const auto n = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(end.secondsSince(origin) / width)));
    std::vector<Ptrs> slots(static_cast<std::size_t>(n));
    for (const auto* w : windows) {
        auto index = static_cast<std::int64_t>(w->timestamp.secondsSince(origin) / width);
        // Clamped so that rounding at the edges cannot index outside the slots.
        index = std::clamp<std::int64_t>(index, 0, n - 1);
        slots[static_cast<std::size_t>(index)].push_back(w);
    }

    std::vector<StatsBucket> out;
    for (std::int64_t i = 0; i < n; ++i) {
        const auto& slot = slots[static_cast<std::size_t>(i)];
        if (slot.empty()) continue;
        // The half-width test below applies to every slot, not only the last. With a 900 s width,
        // a slot with 400 s measured is left out, leaving a gap instead of a short column.
        double app = 0, total = 0, measured = 0;
        for (const auto* w : slot) {
            app += appEnergy(*w);
            total += w->totalEnergyWh;
            measured += w->durationSeconds;
        }
        // The bucket in progress waits until half of it is measured.
        if (measured < width / 2) continue;
        StatsBucket b;
        b.id = origin.addingSeconds(width * static_cast<double>(i));
        b.end = b.id.addingSeconds(width);
        b.appWh = std::max(0.0, app);
        // The baseline is what remains of the total after app energy, floored at 0 when
        // attribution exceeds the total.
        b.baselineWh = std::max(0.0, total - app);
        b.windowIDs.reserve(slot.size());
        for (const auto* w : slot) b.windowIDs.push_back(w->id);
        b.measuredSeconds = measured;
        out.push_back(std::move(b));
    }
    return out;
}

template <class Windows>
Ptrs pointers(const Windows& windows) {
    Ptrs out;
    out.reserve(windows.size());
    for (const auto& w : windows) out.push_back(&w);
    return out;
}

} // namespace

double StatsBuckets::bucketWidth(double span) {
    // A 3 hour span (10800 s) would need 36 five-minute or 18 ten-minute buckets, but exactly 12
    // of 15 minutes, so the width is 900 s. Spans over 12 days fall back to one day.
    for (double minutes : kWidthMinutes)
        if (span / (minutes * 60) <= kMaxBuckets) return minutes * 60;
    return kDaySeconds;
}

std::vector<EnergyWindow> StatsBuckets::scope(const std::vector<EnergyWindow>& windows,
                                              const std::vector<BatterySession>& sessions, Instant) {
    std::vector<EnergyWindow> out;
    for (const auto* w : sortedScope(pointers(windows), sessions)) out.push_back(*w);
    return out;
}

std::vector<EnergyWindow> StatsBuckets::usableWindows(const std::vector<EnergyWindow>& windows,
                                                      const std::vector<BatterySession>& sessions, Instant) {
    std::vector<EnergyWindow> out;
    for (const auto* w : usable(pointers(windows), sessions)) out.push_back(*w);
    return out;
}

WindowList StatsBuckets::usableWindows(const WindowList& windows, const std::vector<BatterySession>& sessions,
                                       Instant) {
    // Keep the shared records, not copies.
    std::vector<WindowList::Ref> refs = windows.refs();
    // Applies the same filter as the vector path over the shared refs: sort by timestamp, then, in
    // one pass, drop windows before the newest session's start and unusable ones.
    std::stable_sort(refs.begin(), refs.end(),
                     [](const WindowList::Ref& a, const WindowList::Ref& b) { return a->timestamp < b->timestamp; });
    const auto start = newestStart(sessions);
    std::erase_if(refs, [&](const WindowList::Ref& w) {
        return (start && w->timestamp < *start) || !EnergyWindowShares::isUsableMeasurement(*w);
    });
    return WindowList(std::move(refs));
}

std::vector<StatsBucket> StatsBuckets::buckets(const std::vector<EnergyWindow>& windows,
                                               const std::vector<BatterySession>& sessions, Instant) {
    // Both buckets overloads cut the same sorted, filtered pointer list.
    return cut(usable(pointers(windows), sessions));
}

std::vector<StatsBucket> StatsBuckets::buckets(const WindowList& windows,
                                               const std::vector<BatterySession>& sessions, Instant) {
    return cut(usable(pointers(windows), sessions));
}

} // namespace vantorel
