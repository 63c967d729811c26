#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/AppHistory.h"
#include "core/domain/EnergyWindow.h"
#include "core/pipeline/EnergyAggregationServiceProtocol.h"
#include "core/store/AppDatabase.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/SerialQueue.h"

namespace vantorel {

// One application group's power over the recent past for the statistics
// window's application page: 12 buckets of the stored windows, the peak, the
// average and the processes. Built on `queue`, handed back on `main`.
class AppHistoryModel {
public:
    using FloorBounds = EnergyAggregationServiceProtocol::FloorBounds;

    struct Dependencies {
        AppDatabase& appDatabase;
        const EnergyAggregationServiceProtocol& aggregation;
        // The idle-floor band now; called on the queue.
        std::function<std::optional<FloorBounds>()> floorBounds;
        // Start of the battery session under way; callable from any thread.
        std::function<std::optional<Instant>()> sessionStart;
        const Clock& clock;
        SerialQueue& queue;
        Executor& main;
    };

    static constexpr int bucketCount = 12;
    static constexpr double shortestInterval = 90;
    static constexpr double longestInterval = 172800; // two days
    static constexpr double shortestWindow = 30;      // seconds

    explicit AppHistoryModel(Dependencies dependencies) : deps_(std::move(dependencies)) {}
    AppHistoryModel(const AppHistoryModel&) = delete;
    AppHistoryModel& operator=(const AppHistoryModel&) = delete;

    // The span the application page asks for: the battery session so far
    // plus 90 s, within 90 s and two days; two days without a session.
    double appHistoryInterval() const;
    // The history of the group over the last `interval` seconds; `completion`
    // runs on the main thread, with the empty history when this model is gone.
    void buildAppHistory(const std::string& groupKey, double interval, std::function<void(AppHistory)> completion);

    // The history from windows stored at or after `start`, oldest first.
    static AppHistory make(const std::vector<EnergyWindow>& windows, Instant start, double interval,
                           const std::string& groupKey, const EnergyAggregationServiceProtocol& aggregation,
                           std::optional<FloorBounds> floorBounds);

private:
    Dependencies deps_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace vantorel
