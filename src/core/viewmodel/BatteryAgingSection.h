#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/design/DSBarChart.h"
#include "core/domain/BatteryHealthSample.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The capacity page: how the monthly measured capacity has aged, drawn on a
// zoomed percentage scale once the samples span three months.
struct BatteryAgingSection {
    std::vector<BatteryHealthSample> healthHistory{}; // oldest first
    // The controller's nameplate health now; the tab leaves it absent.
    std::optional<double> systemHealthPercent{};

    // Nothing is drawn without a sample.
    bool isEmpty() const { return healthHistory.empty(); }
    // "91% of factory" of the newest sample.
    std::optional<std::string> rowValue() const;
    // Whether the bars and the scale line are drawn.
    bool showsTrend() const;
    std::string verdict() const;
    // The bottom of the zoomed scale: 80 while every sample is above it,
    // else the next multiple of 5 strictly below the lowest sample.
    int floorPercent() const;
    std::vector<DSBarChart::Bar> bars() const;
    std::vector<std::string> axisLabels(const LocaleContext& context = LocaleContext::current()) const;
    DSBarChart chart(const LocaleContext& context = LocaleContext::current()) const;
    std::string scaleLine() const;
    // The nameplate figure, when it differs from the measured one by half a point or more.
    std::optional<double> systemShown() const;
    std::optional<std::string> systemLine() const;
};

} // namespace vantorel
