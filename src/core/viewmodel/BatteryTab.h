#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/domain/BatteryHealthSample.h"
#include "core/domain/SessionSummary.h"
#include "core/sensors/BatteryBiography.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/BatteryPage.h"
#include "core/viewmodel/BatteryVerdictCard.h"

namespace vantorel {

// The statistics window's battery tab: the verdict, the bridge to the
// consumption, and one row per battery page that has something to say.
// Made afresh from the window's values whenever they change.
struct BatteryTab {
    static constexpr std::array<BatteryPage, 7> pages{BatteryPage::capacity, BatteryPage::standing,
                                                      BatteryPage::life,     BatteryPage::resource,
                                                      BatteryPage::discharge, BatteryPage::bands,
                                                      BatteryPage::temperature};

    BatteryBiography biography{}; // health already the displayed one
    std::optional<double> currentTemperature{};
    std::vector<SessionSummary> sessions{};
    std::optional<double> packWh{};
    std::vector<BatteryHealthSample> healthHistory{}; // oldest first
    Instant now{};
    // Whether the window can switch to the consumption; without it, no bridge.
    bool canOpenConsumption = false;

    static std::string title(BatteryPage page);
    static std::string symbol(BatteryPage page);

    // Shortest and longest full-charge runtime over the life bands.
    std::optional<std::pair<std::string, std::string>> lifeBandSpread(
        const LocaleContext& context = LocaleContext::current()) const;
    // One text when both ends read the same, else the range.
    std::optional<std::string> lifeSpread(const LocaleContext& context = LocaleContext::current()) const;
    std::optional<std::string> value(BatteryPage page, const LocaleContext& context = LocaleContext::current()) const;
    // The pages with a value, in page order.
    std::vector<BatteryPage> rows(const LocaleContext& context = LocaleContext::current()) const;
    BatteryVerdictCard verdictCard(const LocaleContext& context = LocaleContext::current()) const;
    bool showsVerdict() const { return biography.hasAnything(); }
    bool showsBridge(const LocaleContext& context = LocaleContext::current()) const;
    // Neither a biography fact nor a row: the tab says the system keeps no history.
    bool showsEmptyState(const LocaleContext& context = LocaleContext::current()) const;
};

} // namespace vantorel
