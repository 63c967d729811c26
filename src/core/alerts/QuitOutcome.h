#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel {

// What an application's exit saved: the one rule shared by the passive
// receipts and the manual quit flow.
struct QuitOutcome {
    enum class Kind { measured, inconclusive, relaunched };

    Kind kind = Kind::inconclusive;
    double deltaWatts = 0;          // measured only: preWatts − postWatts
    std::int64_t minutesGained = 0; // measured only: whole minutes of battery life

    static QuitOutcome measured(double deltaWatts, std::int64_t minutesGained) {
        return {Kind::measured, deltaWatts, minutesGained};
    }
    static QuitOutcome inconclusive() { return {Kind::inconclusive, 0, 0}; }
    static QuitOutcome relaunched() { return {Kind::relaunched, 0, 0}; }

    static QuitOutcome evaluate(bool isOnBattery, double preWatts, double postWatts, std::optional<double> remainingWh,
                                bool isStillRunning);

    // The stored text: "measured", "inconclusive" or "relaunched".
    std::string_view text() const;

    bool operator==(const QuitOutcome&) const = default;
};

} // namespace vantorel
