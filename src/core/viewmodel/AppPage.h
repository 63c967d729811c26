#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/design/DSBarChart.h"
#include "core/design/DSPowerBar.h"
#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/AppHistory.h"
#include "core/domain/QuitReceipt.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/HeaderViewModel.h"
#include "core/viewmodel/PeriodConsumption.h"

namespace vantorel {

// What the application page shows: the now block, the promise line, the
// power-over-time chart, the composition source and the receipt's promise
// check. Pure rules; the page widget draws them.
struct AppPage {
    enum class Grouping { roles, processes };
    enum class PromiseLineKind { hidden, promise, quiet };

    struct Reading {
        double appWatts = 0;
        double machineWatts = 0;
        double measuredMinutes = 0;
        bool operator==(const Reading&) const = default;
    };
    // A note text, or a reading for the power bar.
    using NowSource = std::variant<std::string, Reading>;

    struct ChartData {
        std::vector<DSBarChart::Bar> bars{};
        double ceilingWatts = 0;
        double averageWatts = 0;
        bool operator==(const ChartData&) const = default;
    };

    struct CompositionSource {
        std::vector<ConsumptionViewModel::Process> processes{};
        bool isHistorical = false;
        bool operator==(const CompositionSource&) const = default;
    };

    struct ProcessRow {
        std::string title{};
        double share = 0;
        std::optional<std::string> subtitle{};
        std::string help{};
        bool operator==(const ProcessRow&) const = default;
    };

    static std::optional<ConsumptionViewModel::Group> liveGroup(const ConsumptionViewModel& consumption,
                                                                const std::string& groupID);
    static std::optional<PeriodConsumption::Group> sessionGroup(const PeriodConsumption::Group& group,
                                                                const std::vector<PeriodConsumption::Group>& in);
    static bool canQuit(const std::optional<ConsumptionViewModel::Group>& live,
                        ConsumptionViewModel::OwnBundleID ownBundleID);
    static std::optional<std::string> subtitle(const std::optional<ConsumptionViewModel::Group>& live);

    static NowSource nowSource(const std::string& groupID, const HeaderViewModel& header,
                               const std::optional<ACPowerBreakdown>& adapterPower,
                               const std::optional<ConsumptionViewModel::Group>& live,
                               const ConsumptionViewModel& consumption);
    // The bar closes to shown halves; its segments keep the raw watts.
    static DSPowerBar powerBar(const std::string& appName, const Reading& reading,
                               const LocaleContext& context = LocaleContext::current());

    static PromiseLineKind promiseLineKind(bool isRunning, bool savingsTrusted, std::optional<double> tteMinutes,
                                           std::optional<double> stretch);

    // At most twelve columns of averaged points, scaled to the tallest.
    static ChartData chartData(const AppHistory& history);
    // The bar nearest to the instant, the earlier one on a tie.
    static Instant bucket(const AppHistory& history, Instant instant);
    static std::string peakTitle(const AppHistory& history, const LocaleContext& context = LocaleContext::current());
    // The chart as drawn: 64 points high, the peak's bar marked, the average
    // the history's own when above 0, else the bars' mean; absent without bars.
    static std::optional<DSBarChart> chart(const AppHistory& history,
                                           const LocaleContext& context = LocaleContext::current());

    static CompositionSource composition(const std::vector<ConsumptionViewModel::Process>& live,
                                         const std::vector<AppHistoryProcess>& history);
    static std::vector<ProcessRow> processRows(const std::vector<ConsumptionViewModel::Process>& processes);

    static std::optional<std::string> promiseCheck(const QuitReceipt& receipt,
                                                   const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel
