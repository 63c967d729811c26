#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/SessionSummary.h"

namespace vantorel {

// What the battery sessions of a statistics period add up to.
struct PeriodTotals {
    struct AppTotal {
        std::string name;
        std::optional<std::string> iconPath;
        double share = 0; // of all measured minutes
        double minutes = 0;
        const std::string& id() const { return name; }
        bool operator==(const AppTotal&) const = default;
    };

    double measuredSeconds = 0;
    double chargeDropPoints = 0;
    int sessionCount = 0;
    int skippedCount = 0;
    int days = 0;
    std::vector<AppTotal> apps; // most minutes first, then by name
    double baselineShare = 0;

    // Counts the sessions that are trustworthy and have machine shares.
    static PeriodTotals make(const std::vector<SessionSummary>& sessions, int days);
    // Whether a session is one that period totals count.
    static bool counts(const SessionSummary& session);

    double fullCharges() const { return chargeDropPoints / 100.0; }
    double hoursPerDay() const;
    double chargePointsPerDay() const;

    bool operator==(const PeriodTotals&) const = default;
};

} // namespace vantorel
