#pragma once

namespace vantorel {

// One window's raw counter energy of one process key, before scaling to the pool.
struct SeriesSample {
    double cpuWh = 0;
    double gpuWh = 0;

    SeriesSample& operator+=(const SeriesSample& o) {
        cpuWh += o.cpuWh;
        gpuWh += o.gpuWh;
        return *this;
    }
    bool operator==(const SeriesSample&) const = default;
};

} // namespace vantorel
