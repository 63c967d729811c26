/*
 * Builds the live consumption list from the sample service's fresh shares, and returns nothing
 * when there are none. Each item keeps its share fraction and gains a wattage only when the
 * machine's draw is known.
 */
#include "core/viewmodel/LiveConsumption.h"

#include "core/pipeline/LiveSampleService.h"

namespace vantorel {

std::optional<LiveConsumption> LiveConsumption::fresh(const LiveSampleService& service, Instant now,
                                                      std::optional<double> machineWatts) {
    const LiveShares shares = service.freshLiveShares(now);
    if (shares.items.empty()) return std::nullopt;
    LiveConsumption out{.totalGroups = shares.totalGroups, .measuredSeconds = shares.measuredSeconds};
    out.items.reserve(shares.items.size());
    for (const auto& share : shares.items) {
        std::optional<double> watts;
        // A share's watts is its fraction of the machine's draw: 0.25 of 12 W gives 3 W.
        if (machineWatts) watts = share.consumedFraction * *machineWatts;
        out.items.push_back(
            {.id = share.id, .name = share.name, .iconPath = share.iconPath, .consumedFraction = share.consumedFraction,
             .watts = watts});
    }
    return out;
}

} // namespace vantorel
