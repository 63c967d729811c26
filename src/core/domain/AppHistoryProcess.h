#pragma once

#include <string>

namespace vantorel {

struct AppHistoryProcess {
    std::string name{};           // also its identifier
    double energyWh = 0;
    double appEnergyPct = 0;      // percent of the application's energy

    const std::string& id() const { return name; }
    bool operator==(const AppHistoryProcess&) const = default;
};

} // namespace vantorel
