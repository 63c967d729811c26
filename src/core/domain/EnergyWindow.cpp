/*
 * Holds the fixed set of pooled block names and the sums derived from a window's stored energies.
 */
#include "core/domain/EnergyWindow.h"

namespace vantorel {

const std::set<std::string>& EnergyWindow::pooledBlocks() {
    // Function-local static: built once, thread-safe.
    static const std::set<std::string> blocks{"video", "camera", "ports"};
    return blocks;
}

// Blocks missing from blockEnergyWh add nothing; display and memory are never counted.
double EnergyWindow::pooledBlockEnergyWh() const {
    double sum = 0;
    for (const auto& name : pooledBlocks()) // fixed order: camera, ports, video
        if (auto it = blockEnergyWh.find(name); it != blockEnergyWh.end()) sum += it->second;
    return sum;
}

double EnergyWindow::ownedGPUEnergyWh() const {
    double sum = 0;
    // Sums each process's GPU share; an empty list gives 0.
    for (const auto& p : processEnergyList) sum += p.gpuWh;
    return sum;
}

} // namespace vantorel
