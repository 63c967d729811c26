/*
 * Holds which of five situations the popover header shows, with the figures for it, as one variant
 * that starts as Undefined. Factory functions build each case. The as… accessors give a pointer to
 * the battery or mains figures, or null for any other case. screenKey maps the case to the key the
 * screen change animates on.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/viewmodel/BatteryLevel.h"
#include "core/viewmodel/BatteryVerdict.h"

namespace vantorel {

// The state of the popover's header: which situation the machine is in, with
// the raw figures for it.
struct HeaderViewModel {
    struct OnBattery {
        std::string timeToEmpty{};                  // already formatted
        std::optional<double> timeToEmptyMinutes{};
        double dischargeWatts = 0;
        double chargePercent = 0;
        std::optional<double> sessionMinutes{};
        std::optional<double> sessionUsedPercent{};
        std::optional<double> sessionStartPercent{};
        BatteryVerdict verdict = BatteryVerdict::unknown;
        BatteryLevel level = BatteryLevel::normal;
        bool operator==(const OnBattery&) const = default;
    };
    struct OnAc {
        std::string timeToFull{};
        double chargePercent = 0;
        std::string totalWatts{};
        bool operator==(const OnAc&) const = default;
    };
    struct NoBattery {
        bool operator==(const NoBattery&) const = default;
    };
    struct NoEnergyCounter {
        bool operator==(const NoEnergyCounter&) const = default;
    };
    struct Undefined {
        bool operator==(const Undefined&) const = default;
    };

    // onBattery, onAC, noBattery, noEnergyCounter, undefined.
    std::variant<OnBattery, OnAc, NoBattery, NoEnergyCounter, Undefined> state = Undefined{};

    static HeaderViewModel onBattery(OnBattery v) { return {std::move(v)}; }
    static HeaderViewModel onAC(OnAc v) { return {std::move(v)}; }
    static HeaderViewModel noBattery() { return {NoBattery{}}; }
    static HeaderViewModel noEnergyCounter() { return {NoEnergyCounter{}}; }
    static HeaderViewModel undefined() { return {Undefined{}}; }

    // Null unless the state is OnBattery, so callers must check before reading the figures.
    const OnBattery* asOnBattery() const { return std::get_if<OnBattery>(&state); }
    const OnAc* asOnAC() const { return std::get_if<OnAc>(&state); }

    // The popover screen, for its change animation (not in case order).
    int screenKey() const {
        // Indexed by the variant's alternative position: NoEnergyCounter at index 3 gets key 4,
        // and Undefined at index 4 gets key 3; the other three keep their index. This table must
        // grow with the variant's alternatives.
        static constexpr int keys[] = {0, 1, 2, 4, 3};
        return keys[state.index()];
    }

    // Two models are equal only when the same case holds with equal figures.
    bool operator==(const HeaderViewModel&) const = default;
};

} // namespace vantorel
