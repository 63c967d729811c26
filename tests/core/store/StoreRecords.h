/*
 * Shared fixtures for the store tests: builders for energy windows, their matching TTE samples and
 * session summaries, all anchored at kT0. MemoryStore wraps an in-memory AppDatabase with a manual
 * clock, plus raw SQL helpers for counting rows and for changing tables behind the store.
 */
#pragma once

#include <memory>
#include <string>

#include "core/domain/EnergyWindow.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/TTESample.h"
#include "core/store/AppDatabase.h"
#include "core/store/RecordTable.h"
#include "core/support/Preferences.h"

namespace vantorel::test {

inline const Instant kT0 = Instant::fromMillis(1'740'816'000'000); // 2025-03-01T08:00:00Z

inline EnergyWindow window(Instant start, double durationSeconds = 90, int processes = 2) {
    EnergyWindow w;
    w.id = start.identifier();
    w.timestamp = start;
    w.durationSeconds = durationSeconds;
    w.totalEnergyWh = 0.25;
    // Average watts from 0.25 Wh over the duration: 90 s gives 0.25 / 0.025 = 10 W, and a zero
    // duration gives 0 instead of dividing by zero.
    w.avgWatts = durationSeconds > 0 ? 0.25 / (durationSeconds / 3600) : 0;
    w.firstRemainingWh = 50;
    w.lastRemainingWh = 49.75;
    w.baselineConfidence = 1;
    w.displayOnFraction = 1;
    w.blockEnergyWh = {{"video", 0.01}, {"display", 0.02}};
    w.sessionStartedAt = kT0;
    for (int i = 0; i < processes; ++i) {
        ProcessEnergy p;
        p.pid = 1000 + i;
        p.ppid = 1;
        p.path = "/usr/lib/app/helper-" + std::to_string(i);
        p.ownerPath = "/usr/share/applications/app.desktop";
        // Only every third process gets a bundle id, so the default two processes cover both the
        // set case and the absent case.
        p.bundleID = i % 3 == 0 ? std::optional<std::string>("org.example.App") : std::nullopt;
        p.energyWh = 0.001 * (i + 1);
        p.gpuWh = 0.0001 * i;
        w.processEnergyList.push_back(p);
    }
    return w;
}

inline TTESample tteFor(const EnergyWindow& w) {
    TTESample s;
    s.id = w.id;
    // Measured at the window's end, e.g. a window at kT0 lasting 90 s gives kT0 plus 90 s; the
    // sample shares the window's id.
    s.measuredAt = w.timestamp.addingSeconds(w.durationSeconds);
    s.sessionStartedAt = w.sessionStartedAt;
    s.remainingWh = 49.75;
    s.remainingMAh = 4000;
    s.fullMAh = 5000;
    s.measuredWatts = w.avgWatts;
    s.chargePercent = 80;
    s.measuredSeconds = w.durationSeconds;
    s.isMeasurementValid = true;
    return s;
}

inline SessionSummary session(std::string id, Instant start, Instant end, double wh, double startPct, double endPct) {
    SessionSummary s;
    s.id = std::move(id);
    s.startedAt = start;
    s.endedAt = end;
    s.energyWh = wh;
    s.startChargePercent = startPct;
    s.endChargePercent = endPct;
    return s;
}

// A store in memory, opened through the same path as the real one.
struct MemoryStore {
    // Declared before db, so the clock already exists when db's initializer passes it to
    // AppDatabase.
    ManualClock clock{kT0};
    MemoryPreferences prefs;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(std::make_unique<DatabaseQueue>(Connection::openInMemory()), clock);
    // Lets tests write s->save(...) as if s were the database itself.
    AppDatabase* operator->() { return db.get(); }

    std::int64_t count(const std::string& sqlCount) {
        return db->queue().read([&](Connection& c) { return *c.prepare(sqlCount).scalar()->integer(); });
    }
    // Runs raw SQL outside a transaction; the tests use it to add triggers and to alter rows
    // behind the store.
    void exec(const std::string& sql) {
        db->queue().writeWithoutTransaction([&](Connection& c) { c.execute(sql); });
    }
};

} // namespace vantorel::test
