#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/analysis/PopoverFact.h"
#include "core/analysis/SessionGap.h"

namespace vantorel {

// The popover's one recommendation card on battery.
struct Recommendation {
    // Quitting this group would stretch the remaining time by stretchLow..stretchHigh.
    struct QuitApp {
        std::string groupID{};
        std::string name{};
        std::optional<std::string> iconPath{};
        double watts = 0;
        double stretchLow = 0;
        double stretchHigh = 0;
        bool operator==(const QuitApp&) const = default;
    };
    // The saving is spread over several applications; no single one is worth it.
    struct SpreadOut {
        double poolWatts = 0;
        double machineWatts = 0;
        double stretchLow = 0;
        double stretchHigh = 0;
        bool operator==(const SpreadOut&) const = default;
    };
    // A bus-powered device draws more than the top application.
    struct UnplugDevice {
        std::string name{};
        double watts = 0;
        bool operator==(const UnplugDevice&) const = default;
    };
    struct NothingToDo {
        double poolWatts = 0;
        double machineWatts = 0;
        bool operator==(const NothingToDo&) const = default;
    };
    // The top application's saving is not measured well enough to promise minutes.
    struct Untrusted {
        std::string groupID{};
        std::string name{};
        std::optional<std::string> iconPath{};
        double watts = 0;
        bool operator==(const Untrusted&) const = default;
    };
    struct Slept {
        SessionGap gap{};
        std::optional<double> measuredSleepSeconds{};
        std::optional<std::int64_t> wakeCount{};
        bool operator==(const Slept&) const = default;
    };
    struct Fact {
        PopoverFact fact{};
        bool operator==(const Fact&) const = default;
    };
    struct StillMeasuring {
        bool operator==(const StillMeasuring&) const = default;
    };

    std::variant<QuitApp, SpreadOut, UnplugDevice, NothingToDo, Untrusted, Slept, Fact, StillMeasuring> value{
        StillMeasuring{}};

    bool operator==(const Recommendation&) const = default;
};

} // namespace vantorel
