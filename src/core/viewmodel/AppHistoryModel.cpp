/*
 * Builds one application group's recent power history. appHistoryInterval picks the span, and
 * buildAppHistory reads the completed windows on the serial queue and posts the result to the main
 * executor. make does the computing without side effects: it filters the windows, takes the
 * group's totals from the aggregation service, spreads the windows over bucketCount equal buckets
 * by timestamp, and derives the peak, the average and the per-process figures.
 */
#include "core/viewmodel/AppHistoryModel.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

double AppHistoryModel::appHistoryInterval() const {
    const auto start = deps_.sessionStart ? deps_.sessionStart() : std::nullopt;
    if (!start) return longestInterval;
    // For example, a session begun 600 s ago gives 690 s, and one begun three days ago is clamped
    // to 172800 s.
    const double interval = deps_.clock.now().secondsSince(*start) + shortestInterval;
    return std::clamp(interval, shortestInterval, longestInterval);
}

void AppHistoryModel::buildAppHistory(const std::string& groupKey, double interval,
                                      std::function<void(AppHistory)> completion) {
    // The task captures only this weak pointer and the dependencies, never the model. Once the
    // model is destroyed, history stays default-constructed, but completion still runs on main.
    std::weak_ptr<int> alive = alive_;
    AppDatabase& db = deps_.appDatabase;
    const EnergyAggregationServiceProtocol& aggregation = deps_.aggregation;
    auto floorBounds = deps_.floorBounds;
    const Clock& clock = deps_.clock;
    Executor& main = deps_.main;
    deps_.queue.async([=, &db, &aggregation, &clock, &main] {
        AppHistory history;
        if (!alive.expired()) {
            const Instant start = clock.now().addingSeconds(-interval);
            const auto windows = db.completedWindows(start).toVector();
            history = make(windows, start, interval, groupKey, aggregation,
                           floorBounds ? floorBounds() : std::nullopt);
        }
        main.post([completion, history = std::move(history)] {
            if (completion) completion(history);
        });
    });
}

AppHistory AppHistoryModel::make(const std::vector<EnergyWindow>& windows, Instant start, double interval,
                                 const std::string& groupKey, const EnergyAggregationServiceProtocol& aggregation,
                                 std::optional<FloorBounds> floorBounds) {
    std::vector<EnergyWindow> kept;
    // A window is dropped when its measurement is invalid, it lasts under 30 s, or it holds no
    // energy.
    for (const auto& w : windows)
        if (w.isMeasurementValid && w.durationSeconds >= shortestWindow && w.totalEnergyWh > 0) kept.push_back(w);
    if (kept.empty()) return AppHistory::empty();

    const auto groups = aggregation.historicalGroupImpact(kept, floorBounds, 2, std::nullopt);
    const auto group =
        std::find_if(groups.begin(), groups.end(), [&](const GroupHistoricalImpact& g) { return g.key == groupKey; });
    if (group == groups.end()) return AppHistory::empty();

    // For example, an interval of 3600 s gives 300 s buckets, and a window 650 s after start lands
    // in bucket trunc(2.17) = 2. Windows before start or past the last bucket are left out of the
    // points but still count toward avgWatts.
    const double bucket = interval / bucketCount;
    std::vector<std::vector<EnergyWindow>> buckets(bucketCount);
    if (bucket > 0 && std::isfinite(bucket)) {
        for (const auto& w : kept) {
            const double index = std::trunc(w.timestamp.secondsSince(start) / bucket);
            if (index >= 0 && index < bucketCount) buckets[static_cast<std::size_t>(index)].push_back(w);
        }
    }

    AppHistory h;
    for (int k = 0; k < bucketCount; ++k) {
        AppHistoryPoint p{.id = start.addingSeconds(bucket * k)};
        const auto& ws = buckets[static_cast<std::size_t>(k)];
        if (!ws.empty()) {
            const double energy = aggregation.groupEnergyWh(ws, groupKey);
            double seconds = 0;
            for (const auto& w : ws) seconds += w.durationSeconds;
            p.energyWh = energy;
            // Wh divided by hours: 50 Wh over 1800 s gives 100 W.
            p.watts = seconds > 0 ? energy / (seconds / 3600) : 0;
        }
        h.points.push_back(p);
    }
    for (const auto& p : h.points)
        if (p.watts && *p.watts > h.peakWatts) h.peakWatts = *p.watts;
    // peakWatts was copied from a point, so the exact comparison finds the first bucket that
    // reaches it.
    if (h.peakWatts > 0)
        for (const auto& p : h.points)
            if (p.watts == h.peakWatts) {
                h.peakDate = p.id;
                break;
            }
    double measured = 0;
    for (const auto& w : kept) measured += w.durationSeconds;
    h.avgWatts = measured > 0 ? group->consumedWh / (measured / 3600) : 0;
    for (const auto& p : group->processHistoricalImpacts)
        h.processes.push_back(AppHistoryProcess{.name = p.name, .energyWh = p.consumedWh, .appEnergyPct = p.appEnergyPct});
    return h;
}

} // namespace vantorel
