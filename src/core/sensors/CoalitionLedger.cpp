/*
 * Wraps a coalition source. It first finds which word of a group's usage record holds the group's
 * counter, then reads that word. `calibrate` runs once through `energyWordIndex`, and `read` and
 * `isAvailable` depend on its result. `windowDelta` and `leader` are pure helpers for handing a
 * group's leftover use to one member.
 */
#include "core/sensors/CoalitionLedger.h"

#include <array>
#include <map>

namespace vantorel {

CoalitionLedger::CoalitionLedger(CoalitionSource& source) : source_(source) {}

std::vector<CoalitionLedger::Entry> CoalitionLedger::list() {
    if (!source_.hasCoalitions()) return {};
    return source_.list();
}

std::optional<CoalitionSource::UsageWords> CoalitionLedger::readWords(std::uint64_t cid) {
    if (!source_.hasCoalitions()) return std::nullopt;
    return source_.usageWords(cid);
}

std::optional<CoalitionLedger::Reading> CoalitionLedger::read(std::uint64_t cid) {
    const auto index = energyWordIndex();
    if (!index) return std::nullopt;
    const auto words = readWords(cid);
    // A record whose marker word lacks the marker value gives nothing, even after calibration.
    if (!words || (*words)[markerWord] != markerValue) return std::nullopt;
    return Reading{(*words)[*index], (*words)[nonEmptyWord]};
}

std::optional<std::uint64_t> CoalitionLedger::coalitionID(std::int32_t pid) { return source_.coalitionID(pid); }

std::vector<std::int32_t> CoalitionLedger::livePIDs() {
    auto pids = source_.livePIDs();
    std::erase(pids, 0);
    return pids;
}

std::optional<std::uint64_t> CoalitionLedger::processCounter(std::int32_t pid) { return source_.processCounter(pid); }

std::optional<std::size_t> CoalitionLedger::energyWordIndex() {
    // The flag is set before calibrating, so a failed calibration is never retried.
    if (!calibrated_) {
        calibrated_ = true;
        energyWordIndex_ = calibrate();
    }
    return energyWordIndex_;
}

std::optional<std::size_t> CoalitionLedger::calibrate() {
    if (!source_.hasCoalitions()) return std::nullopt;
    std::map<std::uint64_t, std::vector<std::int32_t>> members;
    for (const auto pid : livePIDs()) {
        if (const auto cid = coalitionID(pid)) members[*cid].push_back(pid);
    }
    int probed = 0, marked = 0;
    std::array<int, votedWords> votes{};
    // Only single-member groups are compared, where the group counter should equal the member's
    // own. A member counter of 0 casts no vote.
    for (const auto& [cid, pids] : members) {
        if (pids.size() != 1) continue;
        const auto words = readWords(cid);
        if (!words) continue;
        ++probed;
        if ((*words)[markerWord] == markerValue) ++marked;
        const auto own = processCounter(pids.front());
        if (!own || *own == 0) continue;
        for (std::size_t i = 0; i < votedWords; ++i) {
            if ((*words)[i] == *own) ++votes[i];
        }
    }
    // The lowest index with the most votes wins and needs at least 20. Example: word 14 matching
    // in 22 groups returns 14. With only 5 matches but every probed record marked, word 11 is
    // used.
    std::size_t winner = 0;
    for (std::size_t i = 1; i < votedWords; ++i) {
        if (votes[i] > votes[winner]) winner = i;
    }
    if (votes[winner] >= winningVotes) return winner;
    if (probed >= 1 && marked == probed) return fallbackWord;
    return std::nullopt;
}

std::uint64_t CoalitionLedger::windowDelta(std::optional<std::uint64_t> previous, std::uint64_t current,
                                           std::uint64_t nonEmptyNS, double interval) {
    // A counter that went back gives 0. Example for a new group with a 2 s interval: 1.5e9 ns
    // non-empty returns all of `current`, while 3e9 ns returns 0.
    if (previous) return current >= *previous ? current - *previous : 0;
    // A group born within the interval: all of its use is this interval's.
    if (interval > 0 && interval * 1'000'000'000.0 >= static_cast<double>(nonEmptyNS)) return current;
    return 0;
}

std::optional<std::int32_t> CoalitionLedger::leader(const std::vector<std::int32_t>& members,
                                                    const std::function<std::int32_t(std::int32_t)>& responsible,
                                                    const std::function<std::optional<std::string>(std::int32_t)>& path) {
    // A lone member leads. Otherwise the first member whose responsible process is another member
    // leads. Failing that, the first member with an ".app" path and no other responsible process
    // leads. Responsible values below 2 count as none.
    if (members.size() == 1) return members.front();
    const auto isMember = [&](std::int32_t pid) {
        for (const auto m : members) {
            if (m == pid) return true;
        }
        return false;
    };
    for (const auto m : members) {
        const auto r = responsible(m);
        if (r >= 2 && r != m && isMember(r)) return r;
    }
    for (const auto m : members) {
        const auto p = path(m);
        if (!p || !(p->find(".app/") != std::string::npos || p->ends_with(".app"))) continue;
        const auto r = responsible(m);
        if (r < 2 || r == m) return m;
    }
    return std::nullopt;
}

} // namespace vantorel
