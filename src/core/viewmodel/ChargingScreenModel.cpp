/*
 * Assembles the charging screen from its `Input`. `make` finds the state kind and any draining
 * deficit, strips the hidden groups from the live power, and checks that split against the
 * reported deficit. It then asks `RecommendationService` for the hero, turns the hero into a card,
 * and fills the flow block, app groups, expansion flags and footer. `heroCard` handles each
 * alternative of the hero variant; the care case defers entirely to `ChargingCareCardModel`.
 */
#include "core/viewmodel/ChargingScreenModel.h"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "core/alerts/RecommendationService.h"
#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/support/CheckedRound.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {

ChargingScreenModel::Card heroCard(const ChargingHero& hero, const ChargingScreenModel::Input& in,
                                   const LocaleContext& context) {
    using Card = ChargingScreenModel::Card;
    // Every watt figure on the card is formatted with the same locale context.
    auto watts = [&](double w) { return PowerFormatter::number(w, context); };
    return std::visit(
        [&](const auto& h) -> Card {
            using H = std::decay_t<decltype(h)>;
            // Each hero alternative gets its own card; the final `else` takes whatever alternative
            // is left, which is the care card.
            if constexpr (std::is_same_v<H, ChargingHero::DeficitHero>) {
                // The label carries the whole deficit, and the title names the hero row. `quitRow`
                // keeps that row so the card can offer to quit it.
                return {.card = {.label = Strings::chargingDeficitLabel(watts(h.measured.wholeDeficitWatts())),
                                 .labelTone = DSColor::attention,
                                 .title = h.hero.name,
                                 .sub = Strings::chargingDeficitSub(watts(h.measured.machineWatts),
                                                                    watts(h.measured.adapterWatts))},
                        .watts = watts(h.hero.watts),
                        .quitRow = h.hero};
            } else if constexpr (std::is_same_v<H, ChargingHero::DeficitUnknown>) {
                // A shortfall with no culprit gets the unknown texts and no row or watt figure.
                return {.card = {.label = Strings::chargingDeficitLabel(watts(h.watts)),
                                 .labelTone = DSColor::attention,
                                 .title = Strings::chargingDeficitUnknownTitle(),
                                 .sub = Strings::chargingDeficitUnknownSub()}};
            } else if constexpr (std::is_same_v<H, ChargingHero::NoInflow>) {
                return {.card = {.label = Strings::chargingNoInflowLabel(),
                                 .labelTone = DSColor::attention,
                                 .title = Strings::chargingNoInflowTitle(),
                                 .sub = Strings::chargingNoInflowSub()}};
            } else if constexpr (std::is_same_v<H, ChargingHero::Receipt>) {
                const auto& s = h.session;
                auto facts = ChargingScreenModel::receiptFacts(s, context);
                // The day label is relative to `in.now`, and the sub line is left out rather than
                // set to an empty string when there are no facts.
                return {.card = {.label = Strings::chargingReceiptLabelDay(s.dayLabel(in.now, context)),
                                 .labelTone = DSColor::textSecondary,
                                 .title = Strings::chargingReceiptTitle(ClockFormatter::duration(s.wallMinutes(), context)),
                                 .sub = facts.empty() ? std::nullopt : std::optional(std::move(facts))},
                        .sessionID = s.id};
            } else {
                return {.care = ChargingCareCardModel::make(in.state, in.health, in.displayedHealthPercent)};
            }
        },
        hero.value);
}

std::optional<DSAdapterFlowBlock> flowBlock(const ChargingState& state, const std::optional<ACPowerBreakdown>& usable) {
    // `!(x > 0)` also rejects NaN, so no flow block is shown unless the adapter delivered a
    // positive, measured power.
    if (!usable || !(usable->adapterWatts > 0)) return std::nullopt;
    return DSAdapterFlowBlock{
        .nameplateWatts = static_cast<double>(state.adapterWatts.value_or(0)),
        .adapterName = state.adapterPassport ? std::optional(state.adapterPassport->name) : std::nullopt,
        .deliveredWatts = usable->adapterWatts,
        .machineWatts = usable->machineWatts,
        .measuredMinutes = usable->measuredSeconds / 60,
    };
}

} // namespace

std::optional<ACPowerBreakdown> ChargingScreenModel::usableDeficitOf(std::optional<double> drainingDeficitWatts,
                                                                   const std::optional<ACPowerBreakdown>& usablePower) {
    if (!drainingDeficitWatts || !usablePower) return std::nullopt;
    const double seen = usablePower->deficitWatts();
    // A seen shortfall that is zero, negative or NaN does not count.
    if (!(seen > 0)) return std::nullopt;
    const double stated = *drainingDeficitWatts;
    // The tolerance is the larger of 3 W and the stated deficit. With 10 W stated, 18 W seen
    // differs by 8 and is used, while 25 W differs by 15 and is dropped. A NaN fails the negated
    // test.
    if (!(std::abs(seen - stated) <= std::max(3.0, stated))) return std::nullopt;
    return usablePower;
}

std::string ChargingScreenModel::receiptFacts(const SessionSummary& s, const LocaleContext& context) {
    std::vector<std::string> facts;
    // The drop fact needs both charges positive and the end below the start; a flat or rising
    // charge adds nothing.
    if (s.startChargePercent > 0 && s.endChargePercent > 0 && s.endChargePercent < s.startChargePercent) {
        const auto start = checkedRound<std::int64_t>(s.startChargePercent);
        const auto end = checkedRound<std::int64_t>(s.endChargePercent);
        // If either charge fails to round, the drop fact is left out.
        if (start && end) facts.push_back(Strings::statsSessionChargeDrop(*start, *end));
    }
    if (!s.topApps.empty() && s.hasMachineShares()) {
        const auto& top = s.topApps.front();
        const auto minutes = s.costMinutes(top.share);
        // If the top app's cost is unknown or under a minute, only its name is given.
        facts.push_back(minutes && *minutes >= 1
                            ? Strings::chargingReceiptTop(top.name, ClockFormatter::spent(*minutes, context))
                            : Strings::statsSessionTop(top.name));
    }
    std::string line;
    // Facts are joined with a middle dot between them, with no leading separator.
    for (const auto& f : facts) line += (line.empty() ? "" : " \u00B7 ") + f;
    return line;
}

ChargingScreenModel ChargingScreenModel::make(const Input& in, const LocaleContext& context) {
    ChargingScreenModel m;
    m.kind = in.state.kind();
    // `get_if` gives a pointer only for `PluggedButDraining`, so a deficit exists only in that
    // state.
    const auto* draining = std::get_if<ChargingState::PluggedButDraining>(&m.kind);
    m.isDraining = draining != nullptr;
    const std::optional<double> deficit = draining ? std::optional(draining->deficitWatts) : std::nullopt;

    if (in.power) {
        // The transparent comparator lets the set be searched by `string_view` without building
        // strings.
        const std::set<std::string, std::less<>> hidden(in.excludedKeys.begin(), in.excludedKeys.end());
        m.usablePower = in.power->excluding(hidden);
    }
    m.usableDeficit = usableDeficitOf(deficit, m.usablePower);
    m.hero = RecommendationService::chargingHero(
        deficit, in.state.deficitBelongsToAdapter(), m.usableDeficit, in.receipt,
        in.ownBundleID ? std::optional<std::string_view>(*in.ownBundleID) : std::nullopt);
    m.card = heroCard(m.hero, in, context);
    m.flow = flowBlock(in.state, m.usablePower);

    // Groups are built only when the usable power still has rows after hiding.
    if (m.usablePower && !m.usablePower->rows.empty()) m.groups = PopoverBreakdown::charging(*m.usablePower);
    // While the charge falls on the cable the applications stay open: one of them may be why.
    m.appsExpanded = in.appsExpanded || m.isDraining;
    m.restExpanded = in.systemExpanded;
    // While draining, the apps list is forced open and cannot be collapsed.
    m.appsCanCollapse = !m.isDraining;

    // The footer prefers the verified measured deficit, then the adapter deficit from the state,
    // and otherwise stays empty.
    if (m.usableDeficit)
        m.footerLead = Strings::chargingDeficitFoot(PowerFormatter::number(m.usableDeficit->wholeDeficitWatts(), context));
    else if (const auto adapterDeficit = in.state.adapterDeficitWatts())
        m.footerLead = Strings::chargingDeficitFoot(PowerFormatter::number(*adapterDeficit, context));
    m.footerTone = m.isDraining ? DSColor::attention : DSColor::textTertiary;
    return m;
}

} // namespace vantorel
