/*
 * Turns live battery readings into the header and charging state that the view shows.
 * publishPresentation picks one header form: no energy counter when processes can't be measured,
 * undefined without a power source, on battery, or on AC with a charging model. Every result is
 * posted through onMain, and applyHeader stamps now_ with each header. On AC, a ChargingState
 * probe built from the snapshot asks whether the machine looks plugged in but draining, and
 * q.deficitGate decides whether that counts as confirmed. chargingState later rebuilds the same
 * shape from the published charging model and flags.
 */
#include <variant>

#include "core/analytics/FunnelTracker.h"
#include "core/design/ClockFormatter.h"
#include "core/domain/MeterFreshness.h"
#include "core/support/Log.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ContentViewModel.h"

namespace vantorel {

std::string ContentViewModel::durationText(std::optional<double> minutes) {
    // No value shows an em dash, and under one minute shows a fixed phrase instead of "0 min".
    if (!minutes) return "\u2014";
    if (*minutes < 1) return Strings::commonLessThanMinute();
    return ClockFormatter::duration(*minutes);
}

// A positive horizon wins over the measured watts. Example: horizon 0 and measured 7.5 gives
// batteryVerdict(7.5); horizon 0 with nothing measured gives unknown.
BatteryVerdict ContentViewModel::verdictWatts(double horizon, std::optional<double> measured) {
    if (horizon > 0) return batteryVerdict(horizon);
    if (!measured) return BatteryVerdict::unknown;
    return batteryVerdict(*measured);
}

ChargingViewModel ContentViewModel::makeChargingModel(const BatterySnapshot& snapshot) {
    // The second argument is always true here.
    return ChargingViewModel::from(snapshot, true);
}

HeaderViewModel ContentViewModel::onAcViewModel(const BatterySnapshot& snapshot) {
    return HeaderViewModel::onAC({
        .timeToFull = durationText(snapshot.timeToFullMin),
        .chargePercent = snapshot.chargePercent,
        .totalWatts = Strings::headerOnAcChargingPower(snapshot.power.value_or(0)),
    });
}

ChargingState ContentViewModel::chargingState() const {
    const auto c = charging_.get();
    return ChargingState{
        .netWatts = c.chargingWatts,
        .chargePercent = c.chargePercent,
        .timeToFullMinutes = c.timeToFullMinutes,
        .adapterWatts = c.adapterWatts,
        .adapterPassport = c.adapterPassport,
        .isFullyCharged = c.isFullyCharged,
        .adapterDeliveredWatts = c.adapterDeliveredWatts,
        .packWatts = c.packWatts,
        .remainingWh = c.remainingWh,
        .isDeficitConfirmed = isDeficitConfirmed_.get(),
        .chargeHold = c.chargeHold,
        .isMeterFresh = isMeterFresh_.get(),
    };
}

void ContentViewModel::applyHeader(HeaderViewModel header) {
    header_.set(std::move(header));
    // now_ moves with each header, so readers of now_ such as the recommendation closures see the
    // header's moment.
    now_.set(clock_.now());
}

void ContentViewModel::publishPresentation(const LiveBattery& battery) {
    auto& q = *q_;
    if (!canMeasureProcesses_) {
        onMain([](ContentViewModel& self) { self.applyHeader(HeaderViewModel::noEnergyCounter()); });
        return;
    }
    const auto session = q.lastSessionSummary;
    if (!battery.powerSource) {
        onMain([](ContentViewModel& self) { self.applyHeader(HeaderViewModel::undefined()); });
        return;
    }
    const auto& s = battery.snapshot;
    // Freshness compares when the meter started measuring with when the power source last changed.
    const bool fresh = MeterFreshness::describesThisSource(s.measuredSince, battery.sourceChangedAt);
    // The energy mode is forwarded only when it changes; q.energyMode remembers the last value
    // sent.
    if (s.energyMode != q.energyMode) {
        q.energyMode = s.energyMode;
        onMain([mode = s.energyMode](ContentViewModel& self) { self.energyMode_.set(mode); });
    }

    HeaderViewModel header;
    if (*battery.powerSource == PowerSource::battery) {
        std::optional<double> measured = battery.smoothedWatts;
        // Smoothed watts come first. The raw discharge rate, then power, are used only while the
        // meter is fresh. Otherwise measured stays empty: the header shows 0 W and the verdict
        // falls to machineWatts or unknown.
        if (!measured && fresh) measured = s.dischargeRate ? s.dischargeRate : s.power;
        header = HeaderViewModel::onBattery({
            .timeToEmpty = durationText(s.timeRemainingMin),
            .timeToEmptyMinutes = s.timeRemainingMin,
            .dischargeWatts = measured.value_or(0),
            .chargePercent = s.chargePercent,
            .sessionMinutes = session.minutes,
            .sessionUsedPercent = session.usedPercent,
            .sessionStartPercent = q.sessionStartPercent,
            .verdict = verdictWatts(q.machineWatts, measured),
            .level = batteryLevel(s.chargePercent),
        });
    } else {
        auto model = makeChargingModel(s);
        // remainingWh empty and isDeficitConfirmed true are used here only to classify the probe
        // through kind(). The published flag comes from the gate.
        const ChargingState probe{
            .netWatts = s.power,
            .chargePercent = s.chargePercent,
            .timeToFullMinutes = s.timeToFullMin,
            .adapterWatts = s.adapterWatts,
            .adapterPassport = s.adapterPassport,
            .isFullyCharged = s.isFullyCharged,
            .adapterDeliveredWatts = s.adapterDeliveredWatts,
            .packWatts = s.packWatts,
            .remainingWh = std::nullopt,
            .isDeficitConfirmed = true,
            .chargeHold = model.chargeHold,
            .isMeterFresh = fresh,
        };
        const bool proposal = std::holds_alternative<ChargingState::PluggedButDraining>(probe.kind());
        // The gate gets the raw proposal with its timestamps and charge, and its answer, not the
        // proposal, is what gets published.
        const bool confirmed = q.deficitGate.admit(proposal, s.timestamp, s.measuredSince, s.chargePercent);
        onMain([model = std::move(model), confirmed, fresh](ContentViewModel& self) {
            // The deficit is packWatts negated. Example: packWatts −4.2 logs a deficit of 4.2 W,
            // and a missing value logs 0.
            const auto deficit = -model.packWatts.value_or(0);
            const auto delivered = model.adapterDeliveredWatts.value_or(0);
            const auto rated = model.adapterWatts.value_or(0);
            const auto charge = model.chargePercent;
            self.charging_.set(model);
            if (self.isDeficitConfirmed_.get() != confirmed) {
                // Only the rising edge is an event: once per confirmation, not per sample.
                if (confirmed) {
                    self.funnel_.noteCardShown(CardKind::adapterShort);
                    logger("AdapterShortfall")
                        ->info("adapter short confirmed: deficit {:.1f} W, delivered {:.1f} W, rated {} W, charge "
                               "{:.0f}%",
                               deficit, delivered, rated, charge);
                }
                self.isDeficitConfirmed_.set(confirmed);
            }
            // Freshness is stored on every AC sample. On battery, charging_, isDeficitConfirmed_
            // and isMeterFresh_ keep their last AC values.
            self.isMeterFresh_.set(fresh);
        });
        header = onAcViewModel(s);
    }
    onMain([header = std::move(header)](ContentViewModel& self) mutable { self.applyHeader(std::move(header)); });
}

} // namespace vantorel
