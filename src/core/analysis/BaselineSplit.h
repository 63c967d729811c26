#pragma once

#include <algorithm>

namespace vantorel {

// Splits the energy no application owns into screen and system, CPU time
// without an owner, and graphics.
struct BaselineSplit {
    struct Rows {
        double screenAndSystem = 0;
        double cpuWithoutOwner = 0;
        double graphics = 0;
        bool operator==(const Rows&) const = default;
    };

    // The remainder is taken from the parts as given, before they are floored.
    static Rows rows(double rest, double cpuWithoutOwner, double graphics) {
        return {std::max(0.0, rest - cpuWithoutOwner - graphics), std::max(0.0, cpuWithoutOwner),
                std::max(0.0, graphics)};
    }
};

} // namespace vantorel
