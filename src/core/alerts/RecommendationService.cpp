/*
 * Chooses the popover's one battery recommendation and the charging screen's hero card.
 * recommendation first asks base for a card built from the device, the consumption model and its
 * candidates. It then lets a sleep gap or a fact replace an empty or still-measuring card.
 * chargingHero chooses on its own, from the draining deficit, its breakdown and the last session
 * receipt.
 */
#include "core/alerts/RecommendationService.h"

#include <algorithm>

namespace vantorel {

Recommendation RecommendationService::base(const RecommendationInput& c, const std::optional<Device>& device,
                                           std::optional<double> topAppWatts) {
    // A device wins whenever it draws more than the top application. With no top application, any
    // device above 0 W wins.
    if (device && device->watts > topAppWatts.value_or(0))
        return {Recommendation::UnplugDevice{device->name, device->watts}};
    // The negated test also sends a NaN machine draw to still measuring.
    if (!(c.machineWatts > 0)) return {Recommendation::StillMeasuring{}};
    const auto win = c.biggestWin();
    if (!win) {
        const bool anyProjection = std::any_of(c.quitCandidates.begin(), c.quitCandidates.end(),
                                               [](const RecommendationInput::Group& g) { return g.hasProjection; });
        // Candidates exist but none has a projection yet. With no candidates at all, the pool
        // tests below decide instead.
        if (!c.quitCandidates.empty() && !anyProjection) return {Recommendation::StillMeasuring{}};
        // A spread-out card needs a pool stretch of at least 5%, every candidate trusted and a
        // positive promise pool. Its high end falls back to the low one.
        if (c.poolStretchLow && *c.poolStretchLow >= 0.05 && c.poolSavingsTrusted() && c.promisePoolWatts > 0)
            return {Recommendation::SpreadOut{c.poolWatts, c.machineWatts, *c.poolStretchLow,
                                              c.poolStretchHigh.value_or(*c.poolStretchLow)}};
        return {Recommendation::NothingToDo{c.poolWatts, c.machineWatts}};
    }
    // A worthy top candidate whose saving is not trusted is still named, but without promised
    // minutes.
    if (win->savingsTrusted)
        return {Recommendation::QuitApp{win->id, win->name, win->iconPath, win->watts, win->stretchLow.value_or(0),
                                        win->stretchHigh.value_or(0)}};
    return {Recommendation::Untrusted{win->id, win->name, win->iconPath, win->watts}};
}

Recommendation RecommendationService::recommendation(const RecommendationInput& consumption,
                                                     const std::optional<Device>& device,
                                                     std::optional<double> topAppWatts,
                                                     const std::optional<SessionGap>& sleepGap,
                                                     std::optional<double> sleepMeasuredSeconds,
                                                     std::optional<std::int64_t> sleepWakeCount,
                                                     const std::optional<PopoverFact>& fact) {
    auto result = base(consumption, device, topAppWatts);
    const bool nothing = std::holds_alternative<Recommendation::NothingToDo>(result.value);
    const bool measuring = std::holds_alternative<Recommendation::StillMeasuring>(result.value);
    if (sleepGap) {
        // With a sleep gap, only an empty or still-measuring card yields to it, and a fact is
        // never shown.
        if (nothing || measuring) return {Recommendation::Slept{*sleepGap, sleepMeasuredSeconds, sleepWakeCount}};
        return result;
    }
    // A fact replaces only the nothing-to-do card, never still measuring.
    if (fact && nothing) return {Recommendation::Fact{*fact}};
    return result;
}

ChargingHero RecommendationService::chargingHero(std::optional<double> drainingDeficitWatts,
                                                 bool deficitBelongsToAdapter,
                                                 const std::optional<ACPowerBreakdown>& usableDeficit,
                                                 const std::optional<SessionSummary>& receipt,
                                                 std::optional<std::string_view> ownBundleID) {
    // Not draining: a receipt of at least one minute is shown, otherwise the care card.
    if (!drainingDeficitWatts) {
        if (receipt && receipt->durationMinutes() >= 1) return {ChargingHero::Receipt{*receipt}};
        return {ChargingHero::Care{}};
    }
    // A breakdown wins first when its actionableHero returns a hero for ownBundleID.
    if (usableDeficit)
        if (auto hero = usableDeficit->actionableHero(ownBundleID))
            return {ChargingHero::DeficitHero{*usableDeficit, *hero}};
    if (!deficitBelongsToAdapter) return {ChargingHero::NoInflow{}};
    // Otherwise the whole deficit is taken from the breakdown, or the raw draining deficit is used
    // when there is no breakdown.
    return {ChargingHero::DeficitUnknown{usableDeficit ? usableDeficit->wholeDeficitWatts() : *drainingDeficitWatts}};
}

} // namespace vantorel
