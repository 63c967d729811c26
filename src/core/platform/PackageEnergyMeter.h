#pragma once

#include <optional>

namespace vantorel {

// Cumulative energy of the processor packages, joules; absent when not readable.
class PackageEnergyMeter {
public:
    virtual ~PackageEnergyMeter() = default;
    virtual std::optional<double> cumulativeJoules() = 0;
};

} // namespace vantorel
