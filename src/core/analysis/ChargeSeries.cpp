/*
 * Turns energy windows into a charge curve. Windows with both charge readings are kept and sorted
 * by start time, and each one adds its start point and its end point to the current measured run.
 * When a window starts more than 300 seconds after the run's last point, the run is closed and a
 * two-point gap segment is added. That segment joins the last point to the new window's first
 * charge and is marked by gapKind.
 */
#include "core/analysis/ChargeSeries.h"

#include <algorithm>

namespace vantorel {
namespace {

struct Usable {
    Instant start;
    double duration;
    double first;
    double last;
};

} // namespace

ChargeSeries::Kind ChargeSeries::gapKind(double from, double to) {
    // A rise of exactly 2 points counts as mains: 40 to 42 is mains, while 40 to 41.5 or any drop
    // is unmeasured.
    return to - from >= 2 ? Kind::mains : Kind::unmeasured;
}

ChargeSeries ChargeSeries::make(const std::vector<EnergyWindow>& windows) { return makeFrom(windows); }

ChargeSeries ChargeSeries::makeShared(const WindowList& windows) { return makeFrom(windows); }

template <class Windows>
ChargeSeries ChargeSeries::makeFrom(const Windows& windows) {
    std::vector<Usable> kept;
    kept.reserve(windows.size());
    for (const auto& w : windows) {
        const double first = w.firstChargePercent;
        const double last = w.lastChargePercent;
        if (first > 0 && last > 0) kept.push_back(Usable{w.timestamp, w.durationSeconds, first, last});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Usable& a, const Usable& b) { return a.start < b.start; });

    ChargeSeries series;
    std::vector<Point> run;
    auto flushRun = [&] {
        // Each window adds two points, so a non-empty run always passes; only the empty run before
        // the first window is skipped.
        if (run.size() >= 2) series.segments.push_back(Segment{Kind::measured, run});
    };
    for (const auto& w : kept) {
        if (!run.empty()) {
            const Point last = run.back();
            if (w.start.secondsSince(last.at) > 300) {
                flushRun();
                series.segments.push_back(
                    Segment{gapKind(last.percent, w.first), {last, Point{w.start, w.first}}});
                run.clear();
            }
        }
        run.push_back(Point{w.start, w.first});
        run.push_back(Point{w.start.addingSeconds(w.duration), w.last});
        series.measuredSeconds += w.duration;
        const double low = std::min(w.first, w.last);
        series.lowestPercent = series.lowestPercent ? std::min(*series.lowestPercent, low) : low;
    }
    flushRun();
    return series;
}

} // namespace vantorel
