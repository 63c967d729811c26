#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/pipeline/FloorRegression.h"
#include "core/support/Clock.h"
#include "core/support/Preferences.h"

namespace vantorel {

struct EnergyWindow;

// One floor regression per display configuration, fed by completed windows
// and kept in the user-defaults store. fit/floorBounds/configurations are
// safe from any thread; record runs on the measuring loop.
class FloorRegressionStore {
public:
    static constexpr const char* defaultsKey = "floorRegression.byConfiguration";
    static constexpr double saveInterval = 300;

    explicit FloorRegressionStore(Preferences& defaults);

    // `now` is a reading of the clock that counts through sleep; it only paces the saves.
    void record(const EnergyWindow& window, const std::string& configuration, Duration now);
    // The same with the window's point already taken out.
    void recordPoint(double socWatts, double packWatts, double displayOnFraction, const std::string& configuration,
                     Duration now);

    std::optional<FloorRegression::Fit> fit(const std::string& configuration) const;
    std::optional<FloorRegression::Fit::Bounds> floorBounds(const std::string& configuration) const;

    struct Configuration {
        std::string key;
        std::int64_t count = 0;
        std::optional<FloorRegression::Fit> fit;
    };
    std::vector<Configuration> configurations() const;

    static std::map<std::string, FloorRegression> restore(const Preferences& defaults);

private:
    void save();

    mutable std::mutex mutex_;
    std::map<std::string, FloorRegression> state_;
    Preferences& defaults_;
    std::optional<Duration> lastSavedAt_;
};

} // namespace vantorel
