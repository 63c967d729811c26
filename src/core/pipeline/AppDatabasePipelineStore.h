/*
 * Adapts AppDatabase and the housekeeping service to the PipelineStore interface. Each override
 * forwards to the database, turning its write results into a bool through ok() and the
 * completed-window list into a vector. Only cleanup goes to the housekeeping service instead. The
 * store shares ownership of the database but holds only a reference to the housekeeping service.
 */
#pragma once

#include <memory>

#include "core/pipeline/PipelineStore.h"
#include "core/store/AppDatabase.h"
#include "core/store/HousekeepingServiceProtocol.h"

namespace vantorel {

// The measuring loop's view of the real store: the window, sample and charge
// writes of AppDatabase, and retention through the housekeeping service.
class AppDatabasePipelineStore final : public PipelineStore {
public:
    // housekeeping is stored by reference, so the caller must keep it alive for as long as this
    // store exists.
    AppDatabasePipelineStore(std::shared_ptr<AppDatabase> database, HousekeepingServiceProtocol& housekeeping)
        : database_(std::move(database)), housekeeping_(housekeeping) {}

    std::optional<EnergyWindow> loadCurrentWindow() override { return database_->loadCurrentWindow(); }
    bool completeAbandonedWindows(const std::optional<EnergyWindow>& keeping) override {
        return database_->completeAbandonedWindows(keeping);
    }
    std::optional<EnergyWindow> lastCompletedWindow() override { return database_->lastCompletedWindow(); }
    std::optional<EnergyWindow> lastCompletedWindow(Instant before) override {
        return database_->lastCompletedWindow(before);
    }
    std::vector<EnergyWindow> completedWindows(Instant since) override {
        return database_->completedWindows(since).toVector();
    }
    bool persist(const std::optional<EnergyWindow>& completed, const EnergyWindow& current,
                 const std::optional<TTESample>& tteSample) override {
        // Only success or failure reaches the caller; any detail in the database's result stops
        // here.
        return database_->persist(completed, current, tteSample).ok();
    }
    bool persistCompleted(const EnergyWindow& window, const std::optional<TTESample>& tteSample) override {
        return database_->persistCompleted(window, tteSample).ok();
    }
    bool save(const ChargeSummary& charge) override { return database_->save(charge).ok(); }
    bool save(const SessionSummary& session) override { return database_->save(session).ok(); }
    void cleanup(Instant date) override { housekeeping_.cleanup(date); }

private:
    std::shared_ptr<AppDatabase> database_;
    HousekeepingServiceProtocol& housekeeping_;
};

} // namespace vantorel
