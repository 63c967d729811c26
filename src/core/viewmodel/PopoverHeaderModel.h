#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/design/DSValueRole.h"
#include "core/domain/ChargingState.h"
#include "core/domain/EnergyMode.h"
#include "core/support/Instant.h"
#include "core/viewmodel/HeaderViewModel.h"
#include "core/viewmodel/TextWidth.h"

namespace vantorel {

// The popover's header, ready to draw: the big figure, its tail, the
// statement under it and the line of small facts.
struct PopoverHeaderModel {
    struct Part {
        std::string text;
        DSValueRole role = DSValueRole::answer;
        bool operator==(const Part&) const = default;
    };
    // `yields` ranks how readily a fact gives up its place when the line is
    // too long: the highest goes first.
    struct Fact {
        std::string text;
        std::int64_t yields = 0;
        bool operator==(const Fact&) const = default;
    };

    std::string hero;
    std::optional<std::string> heroUnit{};
    bool heroIsPlaceholder = false;
    bool heroCountsDown = true;
    std::vector<std::vector<Part>> heroTails{}; // longest first; the view shows the first that fits
    std::optional<std::string> statement{};
    bool statementNeedsAttention = false;
    std::vector<Fact> facts{};

    static PopoverHeaderModel onBattery(const HeaderViewModel::OnBattery& header, Instant now, EnergyMode energyMode);
    static PopoverHeaderModel onAC(const ChargingState& state, std::optional<double> machineWatts,
                                   EnergyMode energyMode);
    static PopoverHeaderModel noBattery();
    static PopoverHeaderModel noEnergyCounter();
    static PopoverHeaderModel reading();

    // All facts joined by " · "; none without facts.
    std::optional<std::string> factsLine() const;
    // From all facts down to the most durable one, dropping the most
    // yielding (the latest among equals) at each step.
    std::vector<std::string> factsVariants() const;
    // The first variant no wider than `width`, else the shortest one.
    std::optional<std::string> factsLine(double width, const TextWidth& measure) const;

    bool operator==(const PopoverHeaderModel&) const = default;

private:
    static std::optional<std::string> sessionFact(const HeaderViewModel::OnBattery& header);
    static std::string line(const std::vector<Fact>& facts);
    static PopoverHeaderModel placeholder(std::string statement);
    void prependEnergyMode(EnergyMode mode);
};

} // namespace vantorel
