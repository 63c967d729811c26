/*
 * Holds the battery readings taken on mains and sorts them into one of six situations through
 * kind(), a first-match rule chain. adapterDeficitWatts reports the drain only when kind() says
 * draining and the adapter reports its delivered power. Every situation tag but the draining one
 * is empty, so a Kind compares by alternative and deficit.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <variant>

#include "core/domain/AdapterPassport.h"
#include "core/domain/ChargeHold.h"

namespace vantorel {

// What is known of the battery on mains, and the situation it adds up to.
struct ChargingState {
    // deficitWatts is positive: it is the negated net flow.
    struct PluggedButDraining {
        double deficitWatts = 0;
        bool operator==(const PluggedButDraining&) const = default;
    };
    struct Settling {
        bool operator==(const Settling&) const = default;
    };
    struct Charging {
        bool operator==(const Charging&) const = default;
    };
    struct HeldAtLimit {
        bool operator==(const HeldAtLimit&) const = default;
    };
    struct FinishingCharge {
        bool operator==(const FinishingCharge&) const = default;
    };
    struct Full {
        bool operator==(const Full&) const = default;
    };
    using Kind = std::variant<PluggedButDraining, Settling, Charging, HeldAtLimit, FinishingCharge, Full>;

    std::optional<double> netWatts{}; // into the pack; negative while it drains
    double chargePercent = 0;
    std::optional<double> timeToFullMinutes{};
    std::optional<std::int64_t> adapterWatts{};
    std::optional<AdapterPassport> adapterPassport{};
    std::optional<bool> isFullyCharged{};
    std::optional<double> adapterDeliveredWatts{};
    std::optional<double> packWatts{};
    std::optional<double> remainingWh{};
    // Defaults to true, so a drain counts as a deficit unless the caller marks it unconfirmed.
    bool isDeficitConfirmed = true;
    std::optional<ChargeHold> chargeHold{};
    bool isMeterFresh = false;

    // First rule that applies.
    Kind kind() const {
        // A stale meter overrides every other reading.
        if (!isMeterFresh) return Settling{};
        // Below −3 W counts as draining. For example, −5 W gives PluggedButDraining{5} when
        // confirmed and Charging when not. NaN or infinite flows skip both net-flow tests.
        if (netWatts && std::isfinite(*netWatts) && *netWatts < -3) {
            if (isDeficitConfirmed) return PluggedButDraining{-*netWatts};
            return Charging{};
        }
        if (chargeHold) return HeldAtLimit{};
        if (chargePercent >= 99) {
            // Only an explicit false gives FinishingCharge. An unknown flag at 99 % reads as Full.
            if (isFullyCharged == false) return FinishingCharge{};
            return Full{};
        }
        if (netWatts && std::isfinite(*netWatts) && *netWatts > 0.5) return Charging{};
        // From 78 % up to 99 %, with no decoded hold and no inflow above 0.5 W, the charge is
        // taken as held at a limit.
        if (chargePercent >= 78) return HeldAtLimit{};
        return Charging{};
    }

    // Only when the adapter reports what it delivers can a falling charge on
    // mains be put down to it.
    bool deficitBelongsToAdapter() const { return adapterDeliveredWatts.has_value(); }

    std::optional<double> adapterDeficitWatts() const {
        const auto k = kind();
        // Nothing unless the state is draining and the adapter reports delivered watts.
        if (const auto* d = std::get_if<PluggedButDraining>(&k); d && deficitBelongsToAdapter()) return d->deficitWatts;
        return std::nullopt;
    }

    bool operator==(const ChargingState&) const = default;
};

} // namespace vantorel
