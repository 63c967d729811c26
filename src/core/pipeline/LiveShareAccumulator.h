#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/GroupEnergyImpact.h"
#include "core/domain/LiveShares.h"

namespace vantorel {

// Sums each application group's energy over the samples since the last
// interruption and turns the sums into shares of the machine's power.
// A plain value: its owner, the measuring loop, is its only user.
class LiveShareAccumulator {
public:
    static constexpr double longestInterval = 40;
    static constexpr double shortestInterval = 1;

    // False when the sample was ignored or reset the sums.
    bool add(const std::vector<GroupEnergyImpact>& groups, double interval, bool isAfterGap);
    // The largest first, at most topN of them.
    LiveShares shares(std::size_t topN, double poolShareOfMachine) const;
    std::map<std::string, double> energyByGroup() const;
    double measuredSeconds() const { return measuredSeconds_; }
    void reset();

private:
    struct Bucket {
        std::string name;
        std::optional<std::string> iconPath;
        double energy = 0;
    };
    std::map<std::string, Bucket> byGroup_;
    double measuredSeconds_ = 0;
};

} // namespace vantorel
