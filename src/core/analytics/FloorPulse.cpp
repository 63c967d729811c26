/*
 * Builds the week's floor report from energy windows. It counts the usable completed windows whose
 * average power sits within single-precision 5% of the floor in use, records where that floor came
 * from, and compares it with two optional measured bounds. make counts the windows and asks
 * verdict for the evidence. The constructor buckets the share through Bucket::share, and
 * parameters turns all three into strings.
 */
#include "core/analytics/FloorPulse.h"

#include "core/analytics/Bucket.h"
#include "core/domain/EnergyWindow.h"
#include "core/pipeline/EnergyWindowShares.h"

namespace vantorel {
namespace {

// Watts of slack before the floor in use counts as above a bound.
constexpr double margin = 0.5;
// The threshold is compared in single precision: 0.0500000007450581.
constexpr double clampedHeadroom = static_cast<double>(0.05F);

} // namespace

FloorPulse::FloorPulse(double clampedShare, Source source, Evidence evidence)
    : clamped(Bucket::share(clampedShare)), source(source), evidence(evidence) {}

std::optional<FloorPulse> FloorPulse::make(const std::vector<EnergyWindow>& windows, double floorInUse,
                                           std::optional<double> ownFloorWatts,
                                           std::optional<double> quietCeilingWatts, bool accepted) {
    int usable = 0;
    int clamped = 0;
    for (const auto& w : windows) {
        // Skips windows with a zero, negative or NaN average, since !(x > 0) is true for NaN; this
        // also keeps the division below finite.
        if (!w.isCompleted || !EnergyWindowShares::isUsableMeasurement(w) || !(w.avgWatts > 0)) continue;
        ++usable;
        // Checks the relative headroom above the floor. A 10 W window over a 9.6 W floor gives
        // 0.04, which counts as clamped; over a 9.4 W floor it gives 0.06, which does not.
        if ((w.avgWatts - floorInUse) / w.avgWatts <= clampedHeadroom) ++clamped;
    }
    if (usable == 0) return std::nullopt;
    // For example, 3 clamped out of 12 usable gives a share of 0.25 before bucketing.
    return FloorPulse(static_cast<double>(clamped) / usable, accepted ? Source::regression : Source::constants,
                      verdict(floorInUse, ownFloorWatts, quietCeilingWatts));
}

FloorPulse::Evidence FloorPulse::verdict(double floorInUse, std::optional<double> ownFloorWatts,
                                         std::optional<double> quietCeilingWatts) {
    // A floor above the quiet ceiling is impossible whatever the own floor says. When only the
    // ceiling is known and the floor respects it, the verdict is agrees.
    if (quietCeilingWatts) {
        if (floorInUse > *quietCeilingWatts + margin) return Evidence::impossible;
        if (!ownFloorWatts) return Evidence::agrees;
    }
    if (!ownFloorWatts) return Evidence::unknown;
    // For example, with an own floor of 4.0 W, a floor in use of 4.5 W agrees (it is not strictly
    // above 4.5) and 4.6 W gives lower.
    return floorInUse > *ownFloorWatts + margin ? Evidence::lower : Evidence::agrees;
}

// floorClamped carries the bucket number, not the raw share.
std::map<std::string, std::string> FloorPulse::parameters() const {
    return {{"floorClamped", std::to_string(clamped)},
            {"floorSource", std::string(rawValue(source))},
            {"floorEvidence", std::string(rawValue(evidence))}};
}

std::string_view FloorPulse::rawValue(Source s) {
    return s == Source::regression ? "regression" : "constants";
}

std::string_view FloorPulse::rawValue(Evidence e) {
    switch (e) {
    case Evidence::unknown: return "unknown";
    case Evidence::agrees: return "agrees";
    case Evidence::lower: return "lower";
    case Evidence::impossible: return "impossible";
    }
    // Reached only for a value outside the named cases.
    return "unknown";
}

} // namespace vantorel
