#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/domain/SessionSummary.h"
#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Instant.h"

// Records and a store for the statistics tests.
namespace vantorel::stats_test {

inline Instant utc(const char* identifier) { return *Instant::parseIdentifier(identifier); }

// A window whose pool is half its energy (20 W average over a 10 W floor),
// with no energy channels, so a process's application energy is energyWh / 2.
inline EnergyWindow window(Instant start, double energyWh, double duration = 90,
                           std::vector<ProcessEnergy> processes = {}) {
    EnergyWindow w;
    w.timestamp = start;
    w.id = start.identifier();
    w.durationSeconds = duration;
    w.totalEnergyWh = energyWh;
    w.avgWatts = 20;
    w.baselineWatts = 10;
    w.isCompleted = true;
    w.processEnergyList = std::move(processes);
    return w;
}

inline ProcessEnergy process(std::string bundleID, double energyWh, bool isSystem = false) {
    ProcessEnergy p;
    p.bundleID = std::move(bundleID);
    p.path = "/usr/bin/" + *p.bundleID;
    p.isSystem = isSystem;
    p.energyWh = energyWh;
    return p;
}

inline SessionSummary session(std::string id, Instant start, Instant end, double measuredSeconds = 1800) {
    SessionSummary s;
    s.id = std::move(id);
    s.startedAt = start;
    s.endedAt = end;
    s.measuredSeconds = measuredSeconds;
    return s;
}

inline std::shared_ptr<AppDatabase> memoryStore(const Clock& clock) {
    return std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
}

// Runs both executors until neither has work left.
inline void settle(ManualExecutor& queue, ManualExecutor& main) {
    while (queue.drain() + main.drain() > 0) {
    }
}

} // namespace vantorel::stats_test
