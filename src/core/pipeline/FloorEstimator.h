#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/sensors/DisplayState.h"
#include "core/support/Instant.h"
#include "core/support/Preferences.h"

namespace vantorel {

// Learns the idle floor of the battery draw per display key, keeps the
// anchors across launches, and estimates the floor for every sample.
// Used only from the measuring loop; no lock.
class FloorEstimator {
public:
    enum class Source : int { prior = 0, anchor = 1, rail = 2, relaxing = 3 };
    enum class Confidence : int { low = 0, normal = 1 };
    struct Estimate {
        double watts = 0;
        Source source = Source::prior;
        Confidence confidence = Confidence::normal;
        bool operator==(const Estimate&) const = default;
    };

    static constexpr const char* defaultsKey = "floorEstimator.anchors";
    static constexpr double priorWatts = 7.5;
    static constexpr double lowerWatts = 4.5;
    static constexpr double minimumReading = 3;
    static constexpr double railFactor = 0.9;
    static constexpr double risePerMinute = 0.05;
    static constexpr std::int64_t keptMinutes = 720;
    static constexpr double anchorLifetime = 1'209'600; // 14 days

    // Restores the saved anchors; `now` is the wall time of the restore.
    FloorEstimator(Preferences& defaults, Instant now);

    // Learns from one reading taken with the given display state.
    void record(double watts, Instant at, const DisplayState& display) {
        record(watts, at, display.key(), display.isDisplayOn);
    }
    // The floor for one sample; reads only.
    Estimate estimate(double watts, const DisplayState& display) const {
        return estimate(watts, display.key(), display.isUnfamiliar());
    }

    // The same by display key. `isUnfamiliar`: external displays attached or backlight unknown.
    void record(double watts, Instant at, const std::string& displayKey, bool isDisplayOn);
    Estimate estimate(double watts, const std::string& displayKey, bool isUnfamiliar) const;

    struct Anchor {
        double watts = 0;
        Instant updatedAt;
        bool everLearned = false;
        bool operator==(const Anchor&) const = default;
    };
    std::optional<Anchor> anchor(const std::string& key) const;

private:
    struct MinuteLow {
        std::int64_t minute = 0;
        double watts = 0;
    };
    void updateAnchor(const std::string& key, Instant at);
    void save() const;
    void restore(Instant now);

    std::map<std::string, Anchor> anchors_;
    std::map<std::string, std::vector<MinuteLow>> minutes_;
    std::vector<double> recent_;
    std::optional<std::string> recentKey_;
    Preferences& defaults_;
};

} // namespace vantorel
