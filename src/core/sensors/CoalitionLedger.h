#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/CoalitionSource.h"

namespace vantorel {

// Reads the counters the kernel books to groups of processes, so that a
// group's use that no live member's own counter accounts for (exited
// members) can be handed to one live member. The word of the usage record
// that holds the group's counter is located once, by comparing single-member
// groups with their member's own counter.
class CoalitionLedger {
public:
    using Entry = CoalitionSource::Listing;
    struct Reading {
        std::uint64_t counter = 0;     // the group's cumulative counter
        std::uint64_t nonEmptyNS = 0;  // time the group has been non-empty
    };

    static constexpr std::size_t markerWord = 23;
    static constexpr std::uint64_t markerValue = 7;
    static constexpr std::size_t nonEmptyWord = 2;
    static constexpr std::size_t fallbackWord = 11;
    static constexpr std::size_t votedWords = 40;
    static constexpr int winningVotes = 20;

    explicit CoalitionLedger(CoalitionSource& source);

    std::vector<Entry> list();
    std::optional<Reading> read(std::uint64_t cid);
    std::optional<CoalitionSource::UsageWords> readWords(std::uint64_t cid);
    std::optional<std::uint64_t> coalitionID(std::int32_t pid);
    std::vector<std::int32_t> livePIDs();
    std::optional<std::uint64_t> processCounter(std::int32_t pid);

    // Located on first use and never again; absent when calibration failed.
    std::optional<std::size_t> energyWordIndex();
    bool isAvailable() { return energyWordIndex().has_value(); }
    std::optional<std::size_t> calibrate();

    // The group's use in one interval (seconds).
    static std::uint64_t windowDelta(std::optional<std::uint64_t> previous, std::uint64_t current,
                                     std::uint64_t nonEmptyNS, double interval);
    // The member that receives the remainder; `responsible` gives 0 for none.
    static std::optional<std::int32_t> leader(const std::vector<std::int32_t>& members,
                                              const std::function<std::int32_t(std::int32_t)>& responsible,
                                              const std::function<std::optional<std::string>(std::int32_t)>& path);

private:
    CoalitionSource& source_;
    bool calibrated_ = false;
    std::optional<std::size_t> energyWordIndex_;
};

} // namespace vantorel
