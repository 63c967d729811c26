#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The energy channels of the system-on-chip, behind the four operations the
// provider needs: open, copy a group's channels, subscribe, sample.
class EnergyReport {
public:
    // One channel of a sample. A channel without name is skipped; one without
    // count was read short.
    struct Channel {
        std::optional<std::string> name;
        std::optional<std::string> unitLabel;
        std::optional<std::int64_t> count;
    };

    virtual ~EnergyReport() = default;
    // The facility exists and offers every operation.
    virtual bool open() = 0;
    virtual bool copyChannels(std::string_view group) = 0;
    // Subscribes to the copied channels; false when none can be read.
    virtual bool subscribe() = 0;
    // One sample of the subscribed channels; absent when the read fails.
    virtual std::optional<std::vector<Channel>> createSamples() = 0;
};

} // namespace vantorel
