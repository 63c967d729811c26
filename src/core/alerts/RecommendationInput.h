#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// What the recommendation reads of the consumption model of the current
// period; the view model fills it from its own.
struct RecommendationInput {
    struct Group {
        std::string id{};
        std::string name{};
        std::optional<std::string> iconPath{};
        double watts = 0;
        double wattsLow = 0;
        std::optional<double> stretchLow{};
        std::optional<double> stretchHigh{};
        std::optional<double> equivalentMinutes{};
        bool isActive = false;
        bool hasProjection = false;
        bool savingsTrusted = false;
        bool operator==(const Group&) const = default;
    };

    double machineWatts = 0;               // all groups
    double poolWatts = 0;                  // application groups
    double promisePoolWatts = 0;           // quit candidates
    std::vector<Group> quitCandidates{};   // best first
    std::optional<double> poolStretchLow{};
    std::optional<double> poolStretchHigh{};

    // The first candidate, when it is worth quitting on its own.
    std::optional<Group> biggestWin() const {
        if (quitCandidates.empty()) return std::nullopt;
        const auto& g = quitCandidates.front();
        if (!g.isActive || !(g.wattsLow > 0) || !g.stretchLow || *g.stretchLow < 0.05 || !g.equivalentMinutes ||
            *g.equivalentMinutes < 3)
            return std::nullopt;
        return g;
    }
    bool poolSavingsTrusted() const {
        if (quitCandidates.empty()) return false;
        for (const auto& g : quitCandidates)
            if (!g.savingsTrusted) return false;
        return true;
    }
};

} // namespace vantorel
