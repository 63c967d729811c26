#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/ACPowerBreakdown.h"
#include "core/domain/ChargeSummary.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/SleepEpisode.h"
#include "core/support/Instant.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/HeaderViewModel.h"
#include "core/viewmodel/LiveConsumption.h"
#include "core/viewmodel/QuitFlow.h"
#include "core/viewmodel/StatsBucket.h"

namespace vantorel {

// The values the statistics window reads, as the view model holds them at
// one moment. The window keeps no data of its own; it is handed a new
// snapshot whenever one of these changes.
struct StatsSnapshot {
    Instant now{};
    HeaderViewModel header{};
    ConsumptionViewModel consumption{};
    std::optional<ConsumptionViewModel> statsConsumption{};
    std::optional<ConsumptionViewModel> bucketConsumption{};
    // The live list while the live sample is fresh.
    std::optional<LiveConsumption> live{};
    // The same fresh shares as a consumption list over the battery's draw,
    // once a battery session has run a minute; absent otherwise.
    std::optional<ConsumptionViewModel> liveNow{};
    std::vector<SessionSummary> sessions{}; // newest first
    std::optional<Instant> sessionsSince{};
    std::vector<ChargeSummary> charges{};
    std::vector<SleepEpisode> sleepEpisodes{};
    std::optional<std::string> runningSessionID{};
    // The session tab's chart: the current session cut into buckets.
    std::vector<StatsBucket> buckets{};
    // The fresh reading of where the power goes on the adapter, if any,
    // without the groups the user hid.
    std::optional<ACPowerBreakdown> adapterPower{};
    // The adapter's rating in whole watts and its name, when known.
    std::optional<std::int64_t> adapterRatingWatts{};
    std::optional<std::string> adapterName{};
    // This application's own bundle, which offers no Quit button.
    std::optional<std::string> ownBundleID{};
    // What the last quit the user asked for has to say, if anything.
    std::optional<QuitFlow> quitFlow{};
};

} // namespace vantorel
