#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct EnergyWindow;

// The week's field report on how well the idle floor fits the machine.
struct FloorPulse {
    enum class Source { constants, regression };
    enum class Evidence { unknown, agrees, lower, impossible };

    int clamped = 0; // share bucket of the usable windows that sat at the floor
    Source source = Source::constants;
    Evidence evidence = Evidence::unknown;

    FloorPulse() = default;
    FloorPulse(double clampedShare, Source source, Evidence evidence);

    // Nothing when no window is usable.
    static std::optional<FloorPulse> make(const std::vector<EnergyWindow>& windows, double floorInUse,
                                          std::optional<double> ownFloorWatts,
                                          std::optional<double> quietCeilingWatts, bool accepted);
    // Margin 0.5 W, strict comparisons; the ceiling is asked first.
    static Evidence verdict(double floorInUse, std::optional<double> ownFloorWatts,
                            std::optional<double> quietCeilingWatts);

    // "floorClamped", "floorSource", "floorEvidence".
    std::map<std::string, std::string> parameters() const;

    static std::string_view rawValue(Source source);
    static std::string_view rawValue(Evidence evidence);

    bool operator==(const FloorPulse&) const = default;
};

} // namespace vantorel
