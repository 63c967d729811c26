/*
 * Sorts pointers to the windows by start time, then walks back from the newest window while each
 * gap stays within maxGap, and copies that tail out oldest first.
 */
#include "core/analysis/WindowRibbon.h"

#include <algorithm>

namespace vantorel {

std::vector<EnergyWindow> WindowRibbon::endingNow(const std::vector<EnergyWindow>& windows, Instant now,
                                                  double maxGap) {
    if (windows.empty()) return {};
    std::vector<const EnergyWindow*> order;
    order.reserve(windows.size());
    for (const auto& w : windows) order.push_back(&w);
    std::stable_sort(order.begin(), order.end(),
                     [](const EnergyWindow* a, const EnergyWindow* b) { return a->timestamp < b->timestamp; });
    auto end = [](const EnergyWindow* w) { return w->timestamp.addingSeconds(w->durationSeconds); };
    if (now.secondsSince(end(order.back())) > maxGap) return {};
    // Example: with maxGap 60, a window starting 90 s after the previous one ended stops the walk,
    // but one starting exactly 60 s after is kept, because the test is <=.
    std::size_t first = order.size() - 1;
    while (first > 0 && order[first]->timestamp.secondsSince(end(order[first - 1])) <= maxGap) --first;
    std::vector<EnergyWindow> run;
    run.reserve(order.size() - first);
    for (std::size_t i = first; i < order.size(); ++i) run.push_back(*order[i]);
    return run;
}

} // namespace vantorel
