/*
 * Builds the popover header for each power state. On battery the charge counts down with a
 * time-left tail and a verdict statement. On the adapter it shows the charging phase with adapter
 * and unplug facts. Placeholders show a dash with a reason. Every fact carries a yield rank, and
 * the energy mode is inserted first once the others are in. factsVariants then drops the most
 * yielding facts one at a time, and the width-aware factsLine picks the fullest line that fits.
 */
#include "core/viewmodel/PopoverHeaderModel.h"

#include <variant>

#include "core/analysis/BatteryRuntime.h"
#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/support/CheckedRound.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

constexpr const char* factSeparator = " \u00B7 ";

// Sensors give finite charges; anything else shows as 0 rather than failing.
std::int64_t wholePercent(double percent) { return checkedRound<std::int64_t>(percent).value_or(0); }

void setHero(PopoverHeaderModel& m, double chargePercent) {
    // Charge arrives in percent while the share formatter takes a fraction, e.g. 83 becomes 0.83.
    const auto parts = ShareFormatter::parts(chargePercent / 100);
    m.hero = parts.number;
    m.heroUnit = parts.unit;
    m.heroIsPlaceholder = false;
}

} // namespace

PopoverHeaderModel PopoverHeaderModel::onBattery(const HeaderViewModel::OnBattery& header, Instant now,
                                                 EnergyMode energyMode) {
    PopoverHeaderModel m;
    setHero(m, header.chargePercent);
    m.heroCountsDown = true;
    if (header.timeToEmptyMinutes) {
        const Part left{Strings::headerTailLeft(header.timeToEmpty), DSValueRole::answer};
        // With a clock time for empty, the first tail adds "until" that time, muted after the
        // separator, and the bare time-left tail follows it. Without a clock time, only the bare
        // tail exists.
        if (const auto by = ClockFormatter::emptyBy(*header.timeToEmptyMinutes, now))
            m.heroTails = {{left, Part{factSeparator + Strings::headerTailUntil(*by), DSValueRole::muted}}, {left}};
        else
            m.heroTails = {{left}};
    }
    switch (header.verdict) {
    case BatteryVerdict::light: m.statement = Strings::popoverVerdictLight(); break;
    case BatteryVerdict::normal: m.statement = Strings::popoverVerdictNormal(); break;
    case BatteryVerdict::heavy:
        m.statement = Strings::popoverVerdictHeavy();
        m.statementNeedsAttention = true;
        break;
    // With no verdict yet, the statement says measuring once a time to empty exists, and otherwise
    // that the first number is still awaited.
    case BatteryVerdict::unknown:
        m.statement = header.timeToEmptyMinutes ? Strings::headerStateMeasuring() : Strings::headerStateFirstNumber();
        break;
    }
    // The session fact ranks 10, so it yields before the energy mode, which ranks 0.
    if (auto fact = sessionFact(header)) m.facts.push_back({std::move(*fact), 10});
    m.prependEnergyMode(energyMode);
    return m;
}

PopoverHeaderModel PopoverHeaderModel::onAC(const ChargingState& state, std::optional<double> machineWatts,
                                            EnergyMode energyMode) {
    using S = ChargingState;
    PopoverHeaderModel m;
    setHero(m, state.chargePercent);
    m.heroCountsDown = false;
    const auto kind = state.kind();
    const bool settling = std::holds_alternative<S::Settling>(kind);
    // While settling, the time-to-full tail is suppressed even when an estimate exists.
    if (!settling && state.timeToFullMinutes)
        m.heroTails = {{Part{Strings::headerTailToFull(ClockFormatter::duration(*state.timeToFullMinutes)),
                             DSValueRole::answer}}};

    const bool draining = std::holds_alternative<S::PluggedButDraining>(kind);
    // Each charging kind gets its own statement, and only draining asks for attention. A kind
    // matching none of these leaves the statement unset.
    if (settling)
        m.statement = Strings::chargingLineSettling();
    else if (std::holds_alternative<S::Charging>(kind))
        m.statement = Strings::chargingLineCharging();
    else if (std::holds_alternative<S::HeldAtLimit>(kind))
        m.statement = state.chargeHold ? Strings::chargingLineHeldLimit(wholePercent(state.chargePercent))
                                       : Strings::chargingLineHeld(wholePercent(state.chargePercent));
    else if (std::holds_alternative<S::FinishingCharge>(kind))
        m.statement = Strings::chargingLineFinishing();
    else if (std::holds_alternative<S::Full>(kind))
        m.statement = Strings::chargingLineFull();
    else if (draining) {
        m.statement = Strings::chargingLineDraining();
        m.statementNeedsAttention = true;
    }

    // Yield ranks on the adapter are 20 for the adapter rating, 10 for the delivered watts
    // (draining only) and 30 for the unplug estimate. A narrow line therefore loses the unplug
    // estimate first, then the rating, then the delivered figure.
    if (state.adapterWatts) m.facts.push_back({Strings::chargingSubAdapter(*state.adapterWatts), 20});
    if (draining && state.adapterDeliveredWatts)
        m.facts.push_back({Strings::headerFactsAdapterGiving(PowerFormatter::wattsWhole(*state.adapterDeliveredWatts)),
                           10});
    if (machineWatts) {
        // The unplug fact needs a runtime from the remaining energy at the current machine draw;
        // when BatteryRuntime gives none, the fact is left out.
        if (const auto minutes = BatteryRuntime::minutes(state.remainingWh, machineWatts))
            m.facts.push_back({Strings::headerFactsUnplugNow(ClockFormatter::duration(*minutes),
                                                             PowerFormatter::wattsWhole(*machineWatts)),
                               30});
    }
    // The mode goes in after all other facts so it leads the line, and at rank 0 it is the last to
    // yield.
    m.prependEnergyMode(energyMode);
    return m;
}

PopoverHeaderModel PopoverHeaderModel::placeholder(std::string statement) {
    PopoverHeaderModel m;
    m.hero = "\u2014";
    m.heroIsPlaceholder = true;
    // Placeholders leave heroUnit, tails and facts empty, so only the dash and the statement show.
    m.heroCountsDown = true;
    m.statement = std::move(statement);
    return m;
}

PopoverHeaderModel PopoverHeaderModel::noBattery() { return placeholder(Strings::headerNoBattery()); }
PopoverHeaderModel PopoverHeaderModel::noEnergyCounter() { return placeholder(Strings::headerNoCounter()); }
PopoverHeaderModel PopoverHeaderModel::reading() { return placeholder(Strings::headerStateFirstNumber()); }

std::optional<std::string> PopoverHeaderModel::sessionFact(const HeaderViewModel::OnBattery& header) {
    // The negated comparison also rejects NaN, and sessions under two minutes get no fact.
    if (!header.sessionMinutes || !(*header.sessionMinutes >= 2)) return std::nullopt;
    const auto duration = ClockFormatter::duration(*header.sessionMinutes);
    // The starting charge is named only when the charge has actually fallen since the session
    // began; otherwise the fact gives just the time on battery.
    if (header.sessionStartPercent && *header.sessionStartPercent > header.chargePercent)
        return Strings::popoverChargeFrom(duration, wholePercent(*header.sessionStartPercent));
    return Strings::popoverOnBatteryShort(duration);
}

std::string PopoverHeaderModel::line(const std::vector<Fact>& facts) {
    std::string out;
    for (const auto& f : facts) {
        // The separator goes only between facts, never first or last.
        if (!out.empty()) out += factSeparator;
        out += f.text;
    }
    return out;
}

void PopoverHeaderModel::prependEnergyMode(EnergyMode mode) {
    switch (mode) {
    // Automatic mode adds no fact.
    case EnergyMode::automatic: return;
    case EnergyMode::low: facts.insert(facts.begin(), Fact{Strings::powerModeLow(), 0}); return;
    case EnergyMode::high: facts.insert(facts.begin(), Fact{Strings::powerModeHigh(), 0}); return;
    }
}

std::optional<std::string> PopoverHeaderModel::factsLine() const {
    if (facts.empty()) return std::nullopt;
    return line(facts);
}

std::vector<std::string> PopoverHeaderModel::factsVariants() const {
    std::vector<std::string> variants;
    if (facts.empty()) return variants;
    auto remaining = facts;
    variants.push_back(line(remaining));
    // Each pass removes one fact, so n facts give n variants, the last holding one fact. E.g.
    // ranks 0, 20, 10, 30 lose 30, then 20, then 10, leaving the mode.
    while (remaining.size() > 1) {
        auto drop = remaining.begin();
        for (auto it = remaining.begin(); it != remaining.end(); ++it)
            if (it->yields >= drop->yields) drop = it; // the latest among equals
        remaining.erase(drop);
        variants.push_back(line(remaining));
    }
    return variants;
}

std::optional<std::string> PopoverHeaderModel::factsLine(double width, const TextWidth& measure) const {
    const auto variants = factsVariants();
    if (variants.empty()) return std::nullopt;
    for (const auto& v : variants)
        if (measure.width(v) <= width) return v;
    // When nothing fits, the one-fact variant is returned even if it is still wider than asked.
    return variants.back();
}

} // namespace vantorel
