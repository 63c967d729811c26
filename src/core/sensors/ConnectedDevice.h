#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// A device drawing charging power from one of the machine's USB ports.
struct ConnectedDevice {
    std::string name;  // as the device reports it, untrimmed, possibly empty
    std::int64_t milliamps = 0;

    // At the 5-volt bus voltage.
    double watts() const { return static_cast<double>(milliamps) * 5.0 / 1000.0; }

    bool operator==(const ConnectedDevice&) const = default;
};

} // namespace vantorel
