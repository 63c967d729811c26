#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/PeriodTotals.h"
#include "core/domain/SessionSummary.h"
#include "core/sensors/BatteryBiography.h"
#include "core/support/Instant.h"

namespace vantorel {

// One short fact for the popover's recommendation card.
struct PopoverFact {
    // The raw texts are kept in preferences: a stored format.
    enum class Kind {
        capacity,
        wearStanding,
        shutdown,
        osChange,
        lastRun,
        lastRunTop,
        lifeSpan,
        periodTotal,
        periodPerDay,
        periodTop,
        periodBaseline,
    };
    static const std::array<Kind, 11>& allKinds();
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(std::string_view raw);

    struct Destination {
        enum class Case { session, history, battery };
        Case to = Case::history;
        std::string sessionID; // only for session

        static Destination session(std::string id) { return {Case::session, std::move(id)}; }
        static Destination history() { return {Case::history, {}}; }
        static Destination battery() { return {Case::battery, {}}; }
        friend bool operator==(const Destination& a, const Destination& b) {
            return a.to == b.to && (a.to != Case::session || a.sessionID == b.sessionID);
        }
    };

    Kind kind = Kind::capacity;
    std::string text;
    Destination destination;
    std::optional<std::string> detail;
    std::optional<std::string> label;

    // Every fact the data supports, in a fixed order. Sessions newest first;
    // periodTitle as the texts embed it (lower case); the biography's health
    // already replaced by the displayed one; packWh the pack's full energy.
    static std::vector<PopoverFact> available(const std::vector<SessionSummary>& sessions,
                                              const PeriodTotals& totals, const std::string& periodTitle,
                                              const BatteryBiography& biography, std::optional<double> packWh,
                                              Instant now);
    // Exactly two decimals and a point in every locale: "11.54".
    static std::string volts(double value);

    bool operator==(const PopoverFact&) const = default;
};

} // namespace vantorel
