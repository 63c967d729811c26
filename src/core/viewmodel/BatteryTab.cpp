/*
 * Builds the battery tab from a snapshot of the window's values. Each page's value comes from
 * constructing the matching section struct from the tab's fields and asking it for its row text. A
 * page becomes a row only when that text exists, in `pages` order. The life band spread feeds the
 * life row, the verdict card and the decision to show the bridge to consumption. The empty state
 * needs both no biography facts and no rows.
 */
#include "core/viewmodel/BatteryTab.h"

#include <algorithm>

#include "core/analysis/BatteryLife.h"
#include "core/design/ClockFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/BatteryAgingSection.h"
#include "core/viewmodel/BatteryChargeBandSection.h"
#include "core/viewmodel/BatteryDischargePage.h"
#include "core/viewmodel/BatteryResourceSection.h"
#include "core/viewmodel/BatteryStandingSection.h"
#include "core/viewmodel/BatteryTemperatureSection.h"

namespace vantorel {

// Temperature breaks out of the switch so that every path ends in a return.
std::string BatteryTab::title(BatteryPage page) {
    switch (page) {
    case BatteryPage::capacity: return Strings::statsBatteryRowCapacity();
    case BatteryPage::standing: return Strings::statsBatteryRowStanding();
    case BatteryPage::life: return Strings::statsBatteryLinkLife();
    case BatteryPage::resource: return Strings::statsBatteryResource();
    case BatteryPage::discharge: return Strings::statsBatteryRowDischarge();
    case BatteryPage::bands: return Strings::statsBatteryRowBands();
    case BatteryPage::temperature: break;
    }
    return Strings::statsBatteryTemperature();
}

// Each page has a fixed symbol name; temperature reaches the final return.
std::string BatteryTab::symbol(BatteryPage page) {
    switch (page) {
    case BatteryPage::capacity: return "chart.line.downtrend.xyaxis";
    case BatteryPage::standing: return "person.2";
    case BatteryPage::life: return "clock.arrow.circlepath";
    case BatteryPage::resource: return "arrow.triangle.2.circlepath";
    case BatteryPage::discharge: return "chart.xyaxis.line";
    case BatteryPage::bands: return "battery.100percent.bolt";
    case BatteryPage::temperature: break;
    }
    return "thermometer.medium";
}

std::optional<std::pair<std::string, std::string>> BatteryTab::lifeBandSpread(const LocaleContext& context) const {
    // The bands are recomputed on every call, so rows, verdictCard and showsBridge each repeat
    // this work.
    const auto bands = BatteryLife::bands(sessions, packWh);
    if (bands.empty()) return std::nullopt;
    // Only runtime minutes are compared; with equal runtimes, minmax_element takes the first band
    // as shortest and the last as longest.
    const auto [shortest, longest] = std::minmax_element(
        bands.begin(), bands.end(),
        [](const BatteryLife::Band& a, const BatteryLife::Band& b) { return a.fullChargeMinutes < b.fullChargeMinutes; });
    // Both ends use the same context, so lifeSpread can compare the formatted texts.
    return std::pair{ClockFormatter::duration(shortest->fullChargeMinutes, context),
                     ClockFormatter::duration(longest->fullChargeMinutes, context)};
}

std::optional<std::string> BatteryTab::lifeSpread(const LocaleContext& context) const {
    const auto spread = lifeBandSpread(context);
    if (!spread) return std::nullopt;
    // Ends that format alike, such as two runtimes that round to the same shown duration, collapse
    // to one text.
    if (spread->first == spread->second) return spread->first;
    return Strings::statsLifeBandRange(spread->first, spread->second);
}

std::optional<std::string> BatteryTab::value(BatteryPage page, const LocaleContext& context) const {
    switch (page) {
    // The aging section receives only the history here; its second field stays empty.
    case BatteryPage::capacity: return BatteryAgingSection{healthHistory, std::nullopt}.rowValue();
    case BatteryPage::standing: return BatteryStandingSection{biography}.rowValue();
    case BatteryPage::life: return lifeSpread(context);
    case BatteryPage::resource: return BatteryResourceSection{biography}.rowValue();
    case BatteryPage::discharge: return BatteryDischargePage{sessions, now}.rowValue(context);
    // The row value does not depend on whether a charge limit can be set.
    case BatteryPage::bands: return BatteryChargeBandSection{biography, false}.rowValue();
    case BatteryPage::temperature: break;
    }
    // The temperature row combines the biography with the newest live temperature.
    return BatteryTemperatureSection{biography, currentTemperature}.rowValue(context);
}

std::vector<BatteryPage> BatteryTab::rows(const LocaleContext& context) const {
    std::vector<BatteryPage> out;
    // Each page's value is computed in full only to test for presence, and the text is discarded.
    for (const auto page : pages) {
        if (value(page, context)) out.push_back(page);
    }
    return out;
}

BatteryVerdictCard BatteryTab::verdictCard(const LocaleContext& context) const {
    return BatteryVerdictCard{biography, now, lifeBandSpread(context)};
}

bool BatteryTab::showsBridge(const LocaleContext& context) const {
    // The bridge needs both a way to switch to consumption and at least one life band.
    return canOpenConsumption && lifeBandSpread(context).has_value();
}

bool BatteryTab::showsEmptyState(const LocaleContext& context) const {
    // This runs rows(), so every page's value is computed once more.
    return !biography.hasAnything() && rows(context).empty();
}

} // namespace vantorel
