#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/SessionSummary.h"

namespace vantorel {

// The sessions of the current operating-system version against the version before it.
struct OSVersionComparison {
    struct Side {
        std::string version;
        int sessionCount = 0;
        double averageWatts = 0;
        std::optional<double> pointsPerHour;
        bool operator==(const Side&) const = default;
    };

    Side before;
    Side after; // the version in use most recently

    static std::optional<OSVersionComparison> make(const std::vector<SessionSummary>& sessions);
    bool operator==(const OSVersionComparison&) const = default;

private:
    static std::optional<Side> side(const std::string& version, const std::vector<const SessionSummary*>& sessions);
};

} // namespace vantorel
