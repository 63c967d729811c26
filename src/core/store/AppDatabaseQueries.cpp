// Sessions, charges, health, sleep and quit receipts.
#include <algorithm>

#include "core/store/AppDatabase.h"
#include "core/store/RecordTable.h"
#include "core/store/StoreReport.h"

namespace vantorel {
namespace {

// Readers answer an empty list when the store fails.
template <class R, class Bind>
std::vector<R> readAll(DatabaseQueue& queue, const std::string& sql, Bind bind) {
    try {
        return queue.read([&](Connection& db) {
            auto st = db.prepare(sql);
            bind(st);
            return RecordTable::read<R>(st);
        });
    } catch (const std::exception&) {
        return {};
    }
}

void noBinding(Statement&) {}

// The overlap fold: the stored sessions that overlap `s` (touching counts)
// merge into it, oldest start first.
SessionSummary fold(SessionSummary m, const std::vector<SessionSummary>& overlapping, std::vector<std::string>& drop) {
    for (const auto& r : overlapping) {
        if (r.startedAt < m.startedAt) {
            m.id = r.id;
            m.startedAt = r.startedAt;
            m.startChargePercent = r.startChargePercent;
            m.startReason = r.startReason;
            m.sleepSecondsBefore = r.sleepSecondsBefore;
        }
        if (r.endedAt > m.endedAt) {
            m.endedAt = r.endedAt;
            m.endChargePercent = r.endChargePercent;
        }
        if (r.energyWh > m.energyWh) {
            m.energyWh = r.energyWh;
            m.measuredSeconds = r.measuredSeconds;
        }
        if (!m.startReason && r.startReason) {
            m.startReason = r.startReason;
            m.sleepSecondsBefore = r.sleepSecondsBefore;
        }
        if (m.topApps.empty()) {
            m.topApps = r.topApps;
            m.baselineShare = r.baselineShare;
        }
        if (!m.topAppName) m.topAppName = r.topAppName;
        if (m.topAppPaths.empty()) m.topAppPaths = r.topAppPaths;
        if (r.id != m.id) drop.push_back(r.id);
    }
    return m;
}

} // namespace

void AppDatabase::saveSession(Connection& db, const SessionSummary& session) {
    auto st = db.prepare(RecordTable::selectAll<SessionSummary>() +
                         " WHERE startedAt <= ? AND endedAt >= ? ORDER BY startedAt ASC");
    st.bindAll({session.endedAt, session.startedAt});
    const auto overlapping = RecordTable::read<SessionSummary>(st);
    std::vector<std::string> drop;
    const SessionSummary merged = fold(session, overlapping, drop);
    auto del = db.prepare("DELETE FROM sessionSummary WHERE id = ?");
    for (const auto& id : drop) {
        del.reset();
        del.bindAll({id}).run();
    }
    RecordTable::save(db, merged);
}

WriteStatus AppDatabase::save(const SessionSummary& session) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) { saveSession(ctx.db, session); });
        },
        [&](const std::string& e) {
            StoreReport::log("session summary save", e);
        });
}

std::vector<SessionSummary> AppDatabase::allSessionSummaries() {
    return readAll<SessionSummary>(*queue_, RecordTable::selectAll<SessionSummary>() + " ORDER BY startedAt DESC",
                                   noBinding);
}

std::optional<Instant> AppDatabase::firstSessionDate() {
    try {
        return queue_->read([](Connection& db) -> std::optional<Instant> {
            auto v = db.prepare("SELECT MIN(startedAt) FROM sessionSummary").scalar();
            if (!v || !v->text()) return std::nullopt;
            return Instant::parseColumn(*v->text());
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

WriteStatus AppDatabase::save(const ChargeSummary& charge) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) { RecordTable::save(ctx.db, charge); });
        },
        [&](const std::string& e) {
            StoreReport::log("charge summary save", e);
        });
}

std::vector<ChargeSummary> AppDatabase::chargeSummaries(std::optional<Instant> since) {
    if (!since)
        return readAll<ChargeSummary>(*queue_, RecordTable::selectAll<ChargeSummary>() + " ORDER BY startedAt DESC",
                                      noBinding);
    return readAll<ChargeSummary>(*queue_,
                                  RecordTable::selectAll<ChargeSummary>() + " WHERE endedAt >= ? ORDER BY startedAt DESC",
                                  [&](Statement& st) { st.bindAll({*since}); });
}

WriteStatus AppDatabase::save(const BatteryHealthSample& healthSample) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) { RecordTable::save(ctx.db, healthSample); });
        },
        [&](const std::string& e) {
            StoreReport::log("health sample save", e);
        });
}

std::vector<BatteryHealthSample> AppDatabase::healthSamples(int limit) {
    auto newest = readAll<BatteryHealthSample>(
        *queue_, RecordTable::selectAll<BatteryHealthSample>() + " ORDER BY measuredAt DESC LIMIT ?",
        [&](Statement& st) { st.bindAll({std::max(limit, 0)}); });
    std::reverse(newest.begin(), newest.end());
    return newest;
}

WriteStatus AppDatabase::save(const std::vector<SleepEpisode>& episodes) {
    if (episodes.empty()) return WriteStatus::success();
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) {
                for (const auto& e : episodes) RecordTable::save(ctx.db, e);
            });
        },
        [&](const std::string& e) {
            StoreReport::print("❌ AppDatabase.save(sleepEpisodes:) error:", e);
        });
}

std::vector<SleepEpisode> AppDatabase::sleepEpisodes() {
    try {
        return queue_->read([](Connection& db) {
            auto st = db.prepare(RecordTable::selectAll<SleepEpisode>() + " ORDER BY date ASC");
            return RecordTable::read<SleepEpisode>(st);
        });
    } catch (...) {
        StoreReport::print("❌ AppDatabase.sleepEpisodes error:", StoreReport::errorText(std::current_exception()));
        return {};
    }
}

WriteStatus AppDatabase::save(const std::vector<SleepBoundarySample>& samples) {
    if (samples.empty()) return WriteStatus::success();
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) {
                for (const auto& s : samples) RecordTable::save(ctx.db, s);
            });
        },
        [&](const std::string& e) {
            StoreReport::print("save(sleepBoundarySamples:) failed: ", e, "");
        });
}

std::vector<SleepBoundarySample> AppDatabase::sleepBoundarySamples() {
    try {
        return queue_->read([](Connection& db) {
            auto st = db.prepare(RecordTable::selectAll<SleepBoundarySample>() + " ORDER BY measuredAt ASC");
            return RecordTable::read<SleepBoundarySample>(st);
        });
    } catch (...) {
        StoreReport::print("❌ AppDatabase.sleepBoundarySamples error:", StoreReport::errorText(std::current_exception()));
        return {};
    }
}

WriteStatus AppDatabase::save(const QuitReceiptSample& sample) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) { RecordTable::save(ctx.db, sample); });
        },
        [&](const std::string& e) {
            StoreReport::print("❌ AppDatabase.save(quitReceiptSample:) error:", e);
        });
}

std::vector<QuitReceiptSample> AppDatabase::measuredManualQuits() {
    return readAll<QuitReceiptSample>(
        *queue_,
        RecordTable::selectAll<QuitReceiptSample>() + " WHERE \"trigger\" = ? AND outcome = ? ORDER BY exitAt ASC",
        [](Statement& st) { st.bindAll({"manual", "measured"}); });
}

std::vector<QuitReceiptSample> AppDatabase::poolConfirmedQuits(double minimumDropWatts) {
    return readAll<QuitReceiptSample>(*queue_,
                                      RecordTable::selectAll<QuitReceiptSample>() +
                                          " WHERE preManagedWatts IS NOT NULL AND postManagedWatts IS NOT NULL"
                                          " AND preManagedWatts - postManagedWatts >= ? ORDER BY exitAt ASC",
                                      [&](Statement& st) { st.bindAll({minimumDropWatts}); });
}

std::vector<QuitReceiptSample> AppDatabase::quitReceiptSamplesAwaitingManaged() {
    return readAll<QuitReceiptSample>(
        *queue_, RecordTable::selectAll<QuitReceiptSample>() + " WHERE managedFilledAt IS NULL ORDER BY exitAt ASC",
        noBinding);
}

WriteStatus AppDatabase::deleteTTESamples(Instant olderThan) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) {
                ctx.db.prepare("DELETE FROM tteSample WHERE measuredAt < ?").bindAll({olderThan}).run();
            });
        },
        [&](const std::string& e) {
            StoreReport::print("❌ AppDatabase.deleteTTESamples error:", e);
        });
}

WriteStatus AppDatabase::deletePodPairSamples(Instant olderThan) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) {
                ctx.db.prepare("DELETE FROM podPairSample WHERE measuredAt < ?").bindAll({olderThan}).run();
            });
        },
        [&](const std::string& e) {
            StoreReport::print("❌ AppDatabase.deletePodPairSamples error:", e);
        });
}

} // namespace vantorel
