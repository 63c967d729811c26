#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/support/Instant.h"

namespace vantorel {

class LiveSampleService;

// The live shares the statistics window shows for the present moment.
struct LiveConsumption {
    struct Item {
        std::string id{};
        std::string name{};
        std::optional<std::string> iconPath{};
        double consumedFraction = 0;
        std::optional<double> watts{};

        bool operator==(const Item&) const = default;
    };

    std::vector<Item> items{};
    std::int64_t totalGroups = 0;
    double measuredSeconds = 0;

    // The service's shares while they are fresh at `now`; absent when there
    // are none. Watts only with the machine's watts. Main thread, like the service.
    static std::optional<LiveConsumption> fresh(const LiveSampleService& service, Instant now,
                                                std::optional<double> machineWatts);

    bool operator==(const LiveConsumption&) const = default;
};

} // namespace vantorel
