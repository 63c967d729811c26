#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/Recommendation.h"
#include "core/alerts/RecommendationInput.h"
#include "core/alerts/RecommendationService.h"
#include "core/analysis/BuildPolicy.h"
#include "core/analysis/NightSummary.h"
#include "core/analysis/PeriodTotals.h"
#include "core/analysis/PopoverFact.h"
#include "core/analysis/PopoverFactService.h"
#include "core/analysis/SessionGap.h"
#include "core/analytics/CardKind.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/SleepEpisode.h"
#include "core/sensors/BatteryBiography.h"
#include "core/sensors/ConnectedDevice.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/store/AppDatabase.h"
#include "core/support/Executor.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/ConsumptionViewModel.h"

namespace vantorel {

// The popover's one recommendation card: the rule's base card, replaced by a
// fresh night of sleep or by the fact of the moment when the base has nothing
// to say; noted as shown while the popover is open. Main thread; the one
// store read (the sleep episodes, once) runs on `queue`.
class RecommendationModel {
public:
    // What the statistics side holds, as it stands.
    struct StatisticsState {
        std::vector<SessionSummary> sessions{}; // newest first
        PeriodTotals totals{};
        std::string periodTitle{};              // lower case, as the facts embed it
        BatteryBiography biography{};           // with the displayed health
        std::optional<double> packWh{};
    };

    struct Dependencies {
        LiveBatteryService& liveBattery;
        // Devices charging from the machine's ports, largest allocation first.
        std::function<std::vector<ConnectedDevice>()> chargingDevices;
        PopoverFactService& factService;
        BuildPolicy policy;
        std::function<StatisticsState()> statistics;
        // Start of the battery session under way; callable from any thread.
        std::function<std::optional<Instant>()> sessionStart;
        // The model's own now (set when the popover opens).
        std::function<Instant()> now;
        std::function<bool()> isPopoverVisible;
        std::function<void(CardKind)> noteCardShown{};
        // The stored sleep episodes as the nights' side keeps them; absent
        // until they were read once. `sleepEpisodesRead` hands them over.
        std::function<std::optional<std::vector<SleepEpisode>>()> sleepEpisodes;
        std::function<void(std::vector<SleepEpisode>)> sleepEpisodesRead;
        AppDatabase& appDatabase;
        SerialQueue& queue;
        Executor& main;
        std::optional<std::string> ownBundleID{};
    };

    // A night counts while the newest session began at most this long ago.
    static constexpr double freshNightSeconds = 7200;

    explicit RecommendationModel(Dependencies dependencies) : deps_(std::move(dependencies)) {}
    RecommendationModel(const RecommendationModel&) = delete;
    RecommendationModel& operator=(const RecommendationModel&) = delete;

    // The card for the list on show; notes it while the popover is visible.
    Recommendation recommendation(const ConsumptionViewModel& consumption);
    Recommendation builtRecommendation(const ConsumptionViewModel& consumption);

    // The first charging device while on battery, at 5 V.
    std::optional<RecommendationService::Device> chargingDevice() const;
    std::optional<SessionGap> candidateSleepGap(const StatisticsState& statistics) const;
    // Absent until the sleep episodes were read (asked for once, on the queue).
    std::optional<NightSummary> freshSleepNight(const std::optional<SessionGap>& gap);
    std::optional<PopoverFact> popoverFact(const StatisticsState& statistics);

    // What the recommendation rule reads of a consumption list.
    static RecommendationInput input(const ConsumptionViewModel& consumption,
                                     ConsumptionViewModel::OwnBundleID ownBundleID);
    static CardKind analyticsCard(const Recommendation& card);

private:
    Dependencies deps_;
    bool sleepEpisodesAsked_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vantorel
