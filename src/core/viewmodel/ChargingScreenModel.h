#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/alerts/ChargingHero.h"
#include "core/design/DSAdapterFlowBlock.h"
#include "core/design/DSColor.h"
#include "core/design/DSRecCard.h"
#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/BatteryHealth.h"
#include "core/domain/ChargingState.h"
#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/ChargingCareCardModel.h"
#include "core/viewmodel/PopoverBreakdown.h"

namespace vantorel {

// What the popover shows on the adapter under its header: the adapter's
// flow, one card that explains the charge (who takes more than the adapter
// brings, an unexplained shortfall, an adapter that brings nothing yet, the
// last battery session, or the battery's care), the live power of the
// applications and the footer line.
struct ChargingScreenModel {
    struct Input {
        ChargingState state{};
        std::optional<BatteryHealth> health{};
        std::optional<double> displayedHealthPercent{};
        std::set<std::string> excludedKeys{}; // the groups the user hid
        std::optional<ACPowerBreakdown> power{}; // absent unless the live sample is fresh
        std::optional<SessionSummary> receipt{};
        std::optional<std::string> ownBundleID{}; // never named as the one to quit
        bool appsExpanded = false;
        bool systemExpanded = false;
        Instant now{};
    };

    // The hero card; `care` stands in for all of it in the care case.
    struct Card {
        DSRecCard card{};
        std::optional<std::string> watts{}; // a whole-watt figure at the title row's end, unit "W"
        std::optional<ACPowerBreakdown::Row> quitRow{}; // "Quit" and "Details ›" of this row
        std::optional<std::string> sessionID{};         // "Details ›" to that session
        std::optional<ChargingCareCardModel> care{};
        bool operator==(const Card&) const = default;
    };

    // The charging situation; a change (a new deficit while draining
    // included) animates the screen's content.
    ChargingState::Kind kind = ChargingState::Settling{};
    bool isDraining = false;
    std::optional<ACPowerBreakdown> usablePower{};
    std::optional<ACPowerBreakdown> usableDeficit{};
    ChargingHero hero{};
    Card card{};
    std::optional<DSAdapterFlowBlock> flow{};
    std::optional<PopoverBreakdown> groups{};
    bool appsExpanded = false;
    bool restExpanded = false;
    bool appsCanCollapse = true;
    std::string footerLead{};
    DSColor footerTone = DSColor::textTertiary;

    static ChargingScreenModel make(const Input& input, const LocaleContext& context = LocaleContext::current());

    // The live split, when it sees the shortfall the charging state reports:
    // within 3 W below a 3 W shortfall, within the shortfall itself above.
    static std::optional<ACPowerBreakdown> usableDeficitOf(std::optional<double> drainingDeficitWatts,
                                                           const std::optional<ACPowerBreakdown>& usablePower);
    // "80% → 62% · most of it Firefox, 1 hr 5 min": the charge that fell
    // and the application that took most; empty with neither.
    static std::string receiptFacts(const SessionSummary& session,
                                    const LocaleContext& context = LocaleContext::current());

    bool operator==(const ChargingScreenModel&) const = default;
};

} // namespace vantorel
