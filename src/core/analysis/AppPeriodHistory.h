#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/SessionSummary.h"

namespace vantorel {

// One application's sessions within a statistics period.
struct AppPeriodHistory {
    struct Appearance {
        SessionSummary session;
        double share = 0;   // of that session's energy
        double minutes = 0; // share × measured minutes
        const std::string& id() const { return session.id; }
        bool operator==(const Appearance&) const = default;
    };

    std::string name;
    std::optional<std::string> iconPath;
    std::vector<Appearance> appearances; // in the order of the given sessions
    double totalMinutes = 0;
    double share = 0;
    int sessionsTotal = 0;

    // Counts the same sessions as the period totals; names compare exactly.
    static AppPeriodHistory make(std::string name, std::optional<std::string> iconPath,
                                 const std::vector<SessionSummary>& sessions);
    int appearanceCount() const { return static_cast<int>(appearances.size()); }

    bool operator==(const AppPeriodHistory&) const = default;
};

} // namespace vantorel
