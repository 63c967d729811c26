#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantorel {

// Groups of processes whose resource use the kernel accounts together. The
// usage record is 64 words; word 2 is the time the group has been non-empty
// (ns), word 23 the layout marker (7), and one word the group's cumulative
// counter, in the unit of processCounter().
class CoalitionSource {
public:
    struct Listing {
        std::uint64_t cid = 0;
        std::uint32_t tasks = 0;
    };
    using UsageWords = std::array<std::uint64_t, 64>;

    virtual ~CoalitionSource() = default;
    // False when the facility is missing altogether.
    virtual bool hasCoalitions() = 0;
    virtual std::vector<Listing> list() = 0;
    virtual std::optional<UsageWords> usageWords(std::uint64_t cid) = 0;
    virtual std::optional<std::uint64_t> coalitionID(std::int32_t pid) = 0;
    virtual std::vector<std::int32_t> livePIDs() = 0;
    // The process's own cumulative counter, the same unit as the groups'.
    virtual std::optional<std::uint64_t> processCounter(std::int32_t pid) = 0;
};

} // namespace vantorel
