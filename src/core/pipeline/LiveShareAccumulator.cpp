/*
 * Adds up energy per non-system group across consecutive sampling intervals and turns the totals
 * into shares of a pool. A gap or an over-long interval resets the totals, and a too-short
 * interval is skipped. shares ranks groups by their share, largest first, then trims the list.
 */
#include "core/pipeline/LiveShareAccumulator.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

bool LiveShareAccumulator::add(const std::vector<GroupEnergyImpact>& groups, double interval, bool isAfterGap) {
    // A gap or an interval above longestInterval discards everything gathered so far, and the
    // current sample is not counted either.
    if (isAfterGap || interval > longestInterval) {
        reset();
        return false;
    }
    if (!(interval >= shortestInterval)) return false; // NaN lands here too
    measuredSeconds_ += interval;
    for (const auto& group : groups) {
        // System groups and groups with zero, negative or NaN energy add nothing.
        if (group.isSystem || !(group.energy > 0)) continue;
        Bucket& bucket = byGroup_[group.id];
        bucket.name = group.name;
        // A group without a bundle path keeps any icon path seen earlier.
        if (group.appBundlePath) bucket.iconPath = group.appBundlePath;
        bucket.energy += group.energy;
    }
    return true;
}

LiveShares LiveShareAccumulator::shares(std::size_t topN, double poolShareOfMachine) const {
    double sum = 0;
    for (const auto& [id, bucket] : byGroup_) sum += bucket.energy;
    if (!(sum > 0)) return LiveShares::empty();
    // A NaN pool counts as 0, and any other pool is clamped to 0..1.
    const double pool = std::isnan(poolShareOfMachine) ? 0 : std::clamp(poolShareOfMachine, 0.0, 1.0);

    std::vector<LiveGroupShare> items;
    items.reserve(byGroup_.size());
    for (const auto& [id, bucket] : byGroup_)
        items.push_back(LiveGroupShare{id, bucket.name, bucket.iconPath, pool * (bucket.energy / sum)});
    std::stable_sort(items.begin(), items.end(), [](const LiveGroupShare& a, const LiveGroupShare& b) {
        if (a.consumedFraction != b.consumedFraction) return a.consumedFraction > b.consumedFraction;
        // Equal shares are ordered by id, so the order stays the same between calls.
        return a.id < b.id;
    });
    LiveShares result;
    // totalGroups counts every group before the list is cut to topN.
    result.totalGroups = static_cast<std::int64_t>(items.size());
    if (items.size() > topN) items.resize(topN);
    result.items = std::move(items);
    result.poolFraction = pool;
    result.measuredSeconds = measuredSeconds_;
    return result;
}

std::map<std::string, double> LiveShareAccumulator::energyByGroup() const {
    std::map<std::string, double> out;
    for (const auto& [id, bucket] : byGroup_) out.emplace(id, bucket.energy);
    return out;
}

void LiveShareAccumulator::reset() {
    byGroup_.clear();
    measuredSeconds_ = 0;
}

} // namespace vantorel
