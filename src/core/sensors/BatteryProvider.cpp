/*
 * Produces one battery snapshot per fetch and keeps the state that links one snapshot to the next.
 * fetch runs under the mutex and needs the current capacity, maximum capacity and charging flag.
 * From these it derives voltage, current, power, adapter watts from accumulator deltas
 * (telemetryWatts), time estimates, remaining capacity and its watt-hours. Between calls it
 * smooths the voltage, holds the remaining capacity on battery and tracks gauge update stamps.
 * saveReferences persists the voltage and held capacity at most every 30 seconds, and the
 * constructor's restoreReferences reloads them when fresh.
 */
#include "core/sensors/BatteryProvider.h"

#include <cmath>

#include "core/domain/AdapterPassport.h"
#include "core/domain/MachineLoad.h"
#include "core/domain/ChargerReport.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {

struct Channel {
    const char* name;
    const char* accumulator;
    const char* count;
};
// Each entry names a channel and the two telemetry keys whose running totals give its mean; fetch
// uses only the SystemPowerIn mean.
constexpr Channel kChannels[] = {
    {"SystemLoad", "AccumulatedSystemLoad", "SystemLoadAccumulatorCount"},
    {"SystemPowerIn", "AccumulatedSystemPowerIn", "SystemPowerInAccumulatorCount"},
    {"BatteryPower", "AccumulatedBatteryPower", "BatteryPowerAccumulatorCount"},
};

// A number taken at its 64-bit integer value; nothing when it is not a number
// or does not fit.
std::optional<double> wholeNumber(const PropertyDictionary& dict, std::string_view key) {
    auto n = numberProperty(dict, key);
    // 9.2e18 sits just under the 64-bit integer limit of about 9.22e18.
    if (!n || !std::isfinite(*n) || std::fabs(*n) >= 9.2e18) return std::nullopt;
    return std::trunc(*n);
}

std::optional<double> integerAsDouble(const PropertyDictionary& dict, std::string_view key) {
    auto i = integerProperty(dict, key);
    return i ? std::optional<double>(static_cast<double>(*i)) : std::nullopt;
}

} // namespace

BatteryProvider::BatteryProvider(Preferences& defaults, const BatteryController& controller,
                                 const PowerSources& powerSources, const Clock& clock, EnergyModeProvider energyModes)
    : defaults_(defaults), controller_(controller), powerSources_(powerSources), clock_(clock),
      energyModes_(std::move(energyModes)), hasBattery_(controller.exists()) {
    // Restoring here lets the first fetch blend with a voltage saved just before a relaunch
    // instead of starting afresh.
    restoreReferences();
}

std::optional<double> BatteryProvider::referenceVoltage() const {
    std::lock_guard lock(mutex_);
    return referenceVoltage_;
}

std::optional<double> BatteryProvider::lastRemainingMAh() const {
    std::lock_guard lock(mutex_);
    return lastRemainingMAh_;
}

std::optional<BatterySnapshot> BatteryProvider::fetch(Instant date, Uuid snapshotID) {
    std::lock_guard lock(mutex_);

    auto read = controller_.properties();
    if (!read) return std::nullopt;
    const PropertyDictionary& props = *read;
    const auto currentCapacity = integerProperty(props, "CurrentCapacity");
    const auto maxCapacity = integerProperty(props, "MaxCapacity");
    const auto isCharging = boolProperty(props, "IsCharging");
    // Returning here leaves every kept reference, stamp and accumulator baseline untouched.
    if (!currentCapacity || !maxCapacity || !isCharging) return std::nullopt;

    // CurrentCapacity 4200 over MaxCapacity 5000 gives 84.0; a MaxCapacity below 1 gives 0 instead
    // of dividing by zero.
    const double chargePercent =
        *maxCapacity < 1 ? 0.0 : static_cast<double>(*currentCapacity) / static_cast<double>(*maxCapacity) * 100.0;

    std::optional<double> volts, amps, power;
    if (auto mv = integerProperty(props, "Voltage")) volts = static_cast<double>(*mv) / 1000.0;
    if (auto ma = integerProperty(props, "Amperage")) amps = static_cast<double>(*ma) / 1000.0;
    // Power carries the current's sign: 12.0 V at -1.5 A gives -18 W, and only a negative power
    // while not charging sets the discharge rate below.
    if (volts && amps) power = *volts * *amps;

    const auto averages = telemetryWatts(props);
    std::optional<double> adapterDeliveredWatts;
    // Only a mean between 1 and 300 W counts as adapter delivery.
    if (auto it = averages.find("SystemPowerIn"); it != averages.end()) adapterDeliveredWatts = plausible(it->second);
    const auto systemLoadWatts = MachineLoad::watts(adapterDeliveredWatts, power);

    std::optional<double> dischargeRate;
    if (power && *power < 0 && !*isCharging) dischargeRate = std::fabs(*power);

    std::optional<double> timeRemainingMin;
    // The estimate is in seconds; zero, negative or infinite estimates leave the time unknown.
    if (const double estimate = powerSources_.timeRemainingEstimate(); estimate > 0 && std::isfinite(estimate))
        timeRemainingMin = estimate / 60.0;

    const auto powerSourceInfo = powerSources_.sourceDescription();
    std::optional<bool> isOnBattery;
    // Without a state string the on-battery flag stays unknown.
    if (auto* state = stringProperty(powerSourceInfo, "Power Source State")) isOnBattery = *state == "Battery Power";

    // The charging flag is known to be present here because of the early return above.
    const auto timeToFullMin = calculateTimeToFull(powerSourceInfo, props, *isCharging);

    const auto nominal = integerProperty(props, "NominalChargeCapacity");
    std::optional<double> capacityMAh;
    // Remaining mAh prefers the raw current capacity, else the charge percentage of the nominal
    // capacity (84% of 5000 gives 4200). Failing both, CurrentCapacity itself is used, but only
    // when MaxCapacity exceeds 200.
    if (auto raw = integerAsDouble(props, "AppleRawCurrentCapacity")) capacityMAh = raw;
    else if (nominal) capacityMAh = chargePercent * static_cast<double>(*nominal) / 100.0;
    else if (*maxCapacity > 200) capacityMAh = static_cast<double>(*currentCapacity);

    // Smoothing comes after power was computed, so power uses the measured voltage while the
    // watt-hour figures use the reference.
    if (volts) volts = referenceVoltage(*volts, date);

    // Any change of state, including to or from unknown, clears the held capacity so it restarts
    // from the next raw reading.
    if (wasOnBattery_ != isOnBattery) lastRemainingMAh_.reset();
    wasOnBattery_ = isOnBattery;

    std::optional<double> rawRemainingMAh = capacityMAh;
    // Remaining capacity is capped at the nominal full charge.
    if (rawRemainingMAh && nominal && *nominal >= 1)
        rawRemainingMAh = std::min(*rawRemainingMAh, static_cast<double>(*nominal));

    std::optional<double> heldMAh = rawRemainingMAh;
    // On battery the held figure can only fall: held 4000 and a new raw 4100 keep 4000. Off
    // battery or unknown, held equals raw and the stored value is left as it was.
    if (isOnBattery == true && rawRemainingMAh) {
        if (lastRemainingMAh_) heldMAh = std::min(*rawRemainingMAh, *lastRemainingMAh_);
        lastRemainingMAh_ = heldMAh;
    }

    // A gauge that counts energy gives its capacities at one constant
    // voltage: multiplying back by it returns the gauge's own watt-hours,
    // which the present voltage's sag must not move.
    std::optional<double> capacityVolts;
    // A positive capacity voltage wins over the smoothed voltage inside energyOf.
    if (auto mv = integerProperty(props, "CapacityVoltage"); mv && *mv > 0) capacityVolts = static_cast<double>(*mv) / 1000.0;
    const auto energyOf = [&](std::optional<double> mAh) -> std::optional<double> {
        const auto v = capacityVolts ? capacityVolts : volts;
        if (!v || !mAh) return std::nullopt;
        const double wh = *v * *mAh / 1000.0;
        // Outside 0.5 to 120 Wh, or NaN, the figure is dropped. 11.4 V and 4200 mAh give 47.88 Wh,
        // which is kept.
        if (!(wh >= 0.5 && wh <= 120.0)) return std::nullopt;
        return wh;
    };

    const auto adapterDetails = powerSources_.externalAdapterDetails();

    // Saved after this call updated the voltage and held capacity, so the persisted pair matches
    // the snapshot.
    saveReferences();

    BatterySnapshot s;
    s.snapshotID = snapshotID;
    s.timestamp = date;
    s.power = power;
    s.chargePercent = chargePercent;
    s.dischargeRate = dischargeRate;
    s.timeRemainingMin = timeRemainingMin;
    s.isOnBattery = isOnBattery;
    s.packWatts = power;
    s.isFullyCharged = boolProperty(props, "FullyCharged");
    s.timeToFullMin = timeToFullMin;
    s.remainingWh = energyOf(heldMAh);
    s.rawRemainingWh = energyOf(rawRemainingMAh);
    s.rawRemainingMAh = rawRemainingMAh;
    s.fullChargeMAh = nominal ? std::optional<double>(static_cast<double>(*nominal)) : std::nullopt;
    s.uptime = toSeconds(clock_.uptime());
    s.health = makeHealth(props);
    if (adapterDetails) {
        s.adapterWatts = integerProperty(*adapterDetails, "Watts");
        s.adapterPassport = AdapterPassport::from(*adapterDetails);
    }
    s.systemLoadWatts = systemLoadWatts;
    s.adapterDeliveredWatts = adapterDeliveredWatts;
    s.measuredSince = meterWindowStart(props);
    s.charger = ChargerReport::from(dictionaryProperty(props, "ChargerData"));
    // An unknown power state is treated as on battery.
    s.energyMode = energyModes_.mode(isOnBattery.value_or(true));
    return s;
}

std::map<std::string, double> BatteryProvider::telemetryWatts(const PropertyDictionary& props) {
    const PropertyDictionary* telemetry = dictionaryProperty(props, "PowerTelemetryData");
    const auto t = numberProperty(props, "UpdateTime");
    // Without telemetry or an update stamp the previous averages are returned unchanged.
    if (!telemetry || !t) return telemetryAverages_;

    Telemetry now{*t, {}};
    for (const auto& c : kChannels) {
        auto acc = wholeNumber(*telemetry, c.accumulator);
        auto count = wholeNumber(*telemetry, c.count);
        if (acc && count) now.sums[c.name] = {*acc, *count};
    }
    if (now.sums.empty()) return telemetryAverages_;

    // Means come only from a new update stamp. Accumulator 1,000,000 to 1,150,000 while the count
    // goes 100 to 110 gives 150,000 ÷ 10 ÷ 1000 = 15 W.
    if (lastTelemetry_ && *t != lastTelemetry_->updateTime) {
        std::map<std::string, double> means;
        for (const auto& [channel, sums] : now.sums) {
            auto prev = lastTelemetry_->sums.find(channel);
            if (prev == lastTelemetry_->sums.end()) continue;
            const double dCount = sums.second - prev->second.second;
            // A count that did not grow, as after a reset, leaves that channel out.
            if (dCount > 0) means[channel] = (sums.first - prev->second.first) / dCount / 1000.0;
        }
        // If no channel yields a mean, the last averages stand.
        if (!means.empty()) telemetryAverages_ = std::move(means);
    }
    // The baseline moves on every call with usable sums, even when the stamp did not change.
    lastTelemetry_ = std::move(now);
    return telemetryAverages_;
}

std::optional<double> BatteryProvider::plausible(std::optional<double> watts) {
    if (!watts || !std::isfinite(*watts) || *watts < 1.0 || *watts > 300.0) return std::nullopt;
    return watts;
}

std::optional<Instant> BatteryProvider::meterWindowStart(const PropertyDictionary& props) {
    const auto t = numberProperty(props, "UpdateTime");
    if (!t) return std::nullopt;
    // The stamps shift only when UpdateTime changes, so repeated reads between gauge updates give
    // the same start.
    if (!meterStamps_ || meterStamps_->current != *t) {
        std::optional<double> previous;
        if (meterStamps_) previous = meterStamps_->current;
        meterStamps_ = MeterStamps{previous, *t};
    }
    // The first stamp seen has no predecessor, so no start is reported until the gauge updates
    // once more.
    if (!meterStamps_->previous) return std::nullopt;
    return Instant::fromSeconds(*meterStamps_->previous);
}

double BatteryProvider::referenceVoltage(double measured, Instant at) {
    if (!referenceVoltage_ || !lastSampleAt_) {
        referenceVoltage_ = measured;
        lastSampleAt_ = at;
        return measured;
    }
    const double dt = at.secondsSince(*lastSampleAt_);
    // Exponential smoothing with a four-hour time constant. 60 s after a 12.0 V reference, an 11.0
    // V reading gets weight 1 − e^(−60/14400) ≈ 0.00416, moving the reference to ≈ 11.9958. A
    // negative gap gives weight 0 but still moves the sample time.
    const double weight = dt >= 0 ? 1.0 - std::exp(-dt / referenceTimeConstant) : 0.0;
    *referenceVoltage_ += weight * (measured - *referenceVoltage_);
    lastSampleAt_ = at;
    return *referenceVoltage_;
}

void BatteryProvider::saveReferences() {
    // Nothing is written until a voltage has been seen.
    if (!referenceVoltage_) return;
    const Instant now = clock_.now();
    // A wall clock set back makes the age negative: write rather than wait for it to catch up.
    if (lastSavedAt_) {
        const double age = now.secondsSince(*lastSavedAt_);
        if (age >= 0 && age < saveInterval) return;
    }
    lastSavedAt_ = now;
    defaults_.setDouble(referenceVoltageKey, *referenceVoltage_);
    // 0 stands for no held capacity; restoreReferences ignores values that are not above 0.
    defaults_.setDouble(lastRemainingKey, lastRemainingMAh_.value_or(0.0));
    defaults_.setInstant(savedAtKey, now);
}

void BatteryProvider::restoreReferences() {
    const auto saved = defaults_.getInstant(savedAtKey);
    if (!saved) return;
    // A save "from the future" means the clock was set back: its age is unknown.
    const double age = clock_.now().secondsSince(*saved);
    // Only references saved within the last 180 seconds are restored.
    if (age < 0 || age >= restoreWindow) return;
    const auto voltage = defaults_.getDouble(referenceVoltageKey);
    if (!voltage || !std::isfinite(*voltage) || *voltage <= 0) return;
    referenceVoltage_ = voltage;
    // The save time becomes the last sample time, so the first fetch weights its reading by the
    // whole gap since the save.
    lastSampleAt_ = saved;
    if (auto remaining = defaults_.getDouble(lastRemainingKey); remaining && std::isfinite(*remaining) && *remaining > 0) {
        lastRemainingMAh_ = remaining;
        // Marking the state as on battery keeps the restored capacity if the first fetch is on
        // battery; any other state clears it at the state check in fetch.
        wasOnBattery_ = true;
    }
}

std::optional<double> BatteryProvider::calculateTimeToFull(const PropertyDictionary& powerSourceInfo,
                                                           const PropertyDictionary& props, bool isCharging) {
    // A missing fully-charged flag counts as full, giving no time to full.
    const bool fullyCharged = boolProperty(props, "FullyCharged").value_or(true);
    if (!isCharging || fullyCharged) return std::nullopt;
    std::optional<double> minutes;
    // An integer value is taken first, else any number under the same key.
    if (auto i = integerProperty(powerSourceInfo, "Time to Full Charge")) minutes = static_cast<double>(*i);
    else minutes = numberProperty(powerSourceInfo, "Time to Full Charge");
    // The negated comparison also rejects NaN.
    if (!minutes || !(*minutes > 0)) return std::nullopt;
    return minutes;
}

std::optional<BatteryHealth> BatteryProvider::makeHealth(const PropertyDictionary& props) {
    const auto design = integerProperty(props, "DesignCapacity");
    // Full capacity prefers the raw maximum key, then the nominal one.
    auto full = integerProperty(props, "AppleRawMaxCapacity");
    if (!full) full = integerProperty(props, "NominalChargeCapacity");
    if (!design || !full || *design < 1 || *full < 1) return std::nullopt;
    BatteryHealth h;
    h.maxCapacityPercent =
        std::min(100.0, std::floor(static_cast<double>(*full) / static_cast<double>(*design) * 100.0));
    h.cycleCount = integerProperty(props, "CycleCount");
    if (auto t = integerProperty(props, "Temperature")) {
        // Hundredths of a degree: 3050 is 30.5 °C, and readings outside 0 to 80 are left out.
        const double c = static_cast<double>(*t) / 100.0;
        if (c >= 0 && c <= 80) h.temperatureCelsius = c;
    }
    std::tie(h.conditionLabel, h.conditionBasis) = condition(h.maxCapacityPercent);
    return h;
}

std::pair<std::string, std::string> BatteryProvider::condition(double maxCapacityPercent) {
    // 80 and above is normal, 60 to under 80 is fair, and below 60 is replace.
    if (maxCapacityPercent >= 80) return {Strings::healthConditionNormal(), Strings::healthBasisNormal()};
    if (maxCapacityPercent >= 60) return {Strings::healthConditionFair(), Strings::healthBasisFair()};
    return {Strings::healthConditionReplace(), Strings::healthBasisReplace()};
}

} // namespace vantorel
