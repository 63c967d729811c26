#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "core/platform/PackageEnergyMeter.h"

namespace vantorel {

// Linux has no per-process energy counter, so a process's energy is
// estimated from its CPU time: joules = CPU seconds × watts per busy CPU.
// Where the processor packages' RAPL counter can be read, that coefficient is
// the slope of package power over the number of busy CPUs, fitted over the
// recent intervals (the intercept is the idle power, which no process
// caused); otherwise it is the documented constant below.
class CpuEnergyModel {
public:
    // A typical laptop core at full load (package power of a 15–28 W
    // processor shared by its busy cores).
    static constexpr double defaultWattsPerCPU = 4.0;
    static constexpr double minWattsPerCPU = 0.5;
    static constexpr double maxWattsPerCPU = 40.0;
    static constexpr std::size_t window = 64;
    static constexpr std::size_t minPoints = 8;
    // Busy-CPU spread (variance, CPUs²) below which the slope means nothing.
    static constexpr double minBusyVariance = 0.01;

    explicit CpuEnergyModel(PackageEnergyMeter* meter = nullptr);

    // The first reading of an interval.
    void baseline();
    // One interval: the CPU seconds all processes used in `intervalSeconds`.
    void observe(double cpuSeconds, double intervalSeconds);

    double wattsPerCPU() const { return wattsPerCPU_; }
    bool calibrated() const { return calibrated_; }
    // Nanojoules for `cpuNS` nanoseconds of CPU, saturating.
    std::uint64_t energyNJ(std::uint64_t cpuNS) const;

private:
    struct Point {
        double busy;
        double watts;
    };
    void refit();

    PackageEnergyMeter* meter_;
    std::optional<double> lastJoules_;
    std::deque<Point> points_;
    double wattsPerCPU_ = defaultWattsPerCPU;
    bool calibrated_ = false;
};

} // namespace vantorel
