#pragma once

#include <cstdint>
#include <optional>

#include "core/support/Json.h"

namespace vantorel {

// Running least-squares sums of pack watts (y) on chip watts (x) and the
// display-on fraction (d) of completed windows, for one display configuration.
struct FloorRegression {
    struct Fit {
        double floorWatts = 0;
        double floorStandardError = 0;
        double wattsPerSoCWatt = 0;
        std::optional<double> displayWatts;
        std::optional<double> displayStandardError;
        std::int64_t sampleCount = 0;
        double rSquared = 0;
        std::optional<double> quietFloorCeilingWatts;

        double conservativeFloorWatts() const { return floorWatts + floorStandardError; }
        double optimisticFloorWatts() const;
        struct Bounds {
            double low = 0;
            double high = 0;
            bool operator==(const Bounds&) const = default;
        };
        std::optional<Bounds> floorBoundsIfTrustworthy() const;
        bool operator==(const Fit&) const = default;
    };

    static constexpr double standardErrorInflation = 2.9059326290271157;
    static constexpr std::int64_t minimumCount = 40;

    std::int64_t count = 0;
    double sumX = 0, sumY = 0;
    double sumXY = 0, sumXX = 0, sumYY = 0;
    double sumD = 0, sumDD = 0;
    double sumXD = 0, sumDY = 0;
    std::int64_t quietCountDisplayOn = 0;
    double quietMinPackDisplayOn = 0;
    std::int64_t quietCountDisplayOff = 0;
    double quietMinPackDisplayOff = 0;

    void add(double socWatts, double packWatts, double displayOnFraction);
    std::optional<Fit> fit() const;
    std::optional<double> quietFloorCeilingWatts(std::optional<double> displayWatts) const;
    // Every sum is a finite number (a regression that is not would be lost on save).
    bool isFinite() const;

    bool operator==(const FloorRegression&) const = default;

private:
    std::optional<Fit> fitWithDisplay() const;
    std::optional<Fit> fitWithoutDisplay() const;
};

Json encode(const FloorRegression& r);
// A missing member reads as 0; a member of the wrong type throws DecodeError.
FloorRegression decodeFloorRegression(const Json& j);

} // namespace vantorel
