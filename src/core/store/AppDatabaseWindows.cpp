// Energy windows: persistence, the completed-window cache and the streams.
#include <algorithm>
#include <utility>

#include "core/store/AppDatabase.h"
#include "core/store/RecordTable.h"
#include "core/store/StoreReport.h"

namespace vantorel {
namespace {

constexpr double kCurrentWindowMaxAgeSeconds = 270;

std::string jsonIdList(const std::vector<std::string>& ids) { return dumpJson(Json(ids)); }

template <class T, class Evaluate>
StoreStream<T> makeStream(DatabaseQueue& queue, std::set<std::string> tables, Evaluate evaluate) {
    auto state = std::make_shared<typename StoreStream<T>::State>();
    std::weak_ptr<typename StoreStream<T>::State> weak = state;
    auto run = [weak, evaluate](Connection& db) {
        auto s = weak.lock();
        if (!s) return;
        try {
            s->offer(evaluate(db));
        } catch (const std::exception& e) {
            s->fail(e.what());
        }
    };
    // Subscribe and take the first value in one turn of the queue, so no
    // change can slip between them.
    Subscription sub;
    queue.writeWithoutTransaction([&](Connection& db) {
        sub = queue.observeCommits(std::move(tables), run);
        run(db);
    });
    return StoreStream<T>(std::move(state), std::move(sub));
}

} // namespace

WriteStatus AppDatabase::persist(const std::optional<EnergyWindow>& completed, const EnergyWindow& current,
                                 const std::optional<TTESample>& tteSample) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) {
                if (tteSample) RecordTable::save(ctx.db, *tteSample);
                if (completed) {
                    auto done = std::make_shared<EnergyWindow>(*completed);
                    done->isCompleted = true;
                    RecordTable::save(ctx.db, *done);
                    ctx.afterCommit([this, done] { cache_.upsert(std::shared_ptr<const EnergyWindow>(done)); });
                }
                EnergyWindow open = current;
                open.isCompleted = false;
                RecordTable::save(ctx.db, open);
            });
        },
        [&](const std::string& e) {
            StoreReport::print("❌ AppDatabase.persist error:", e);
        });
}

WriteStatus AppDatabase::persistCompleted(const EnergyWindow& window, const std::optional<TTESample>& tteSample) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) {
                if (tteSample) RecordTable::save(ctx.db, *tteSample);
                auto done = std::make_shared<EnergyWindow>(window);
                done->isCompleted = true;
                RecordTable::save(ctx.db, *done);
                ctx.afterCommit([this, done] { cache_.upsert(std::shared_ptr<const EnergyWindow>(done)); });
            });
        },
        [&](const std::string& e) {
            StoreReport::print("❌ AppDatabase.persistCompleted error:", e);
        });
}

std::optional<EnergyWindow> AppDatabase::loadCurrentWindow() {
    const Instant cutoff = clock_.now().addingSeconds(-kCurrentWindowMaxAgeSeconds);
    try {
        return queue_->read([&](Connection& db) {
            auto st = db.prepare(RecordTable::selectAll<EnergyWindow>() +
                                 " WHERE isCompleted = 0 AND timestamp >= ? ORDER BY timestamp DESC");
            st.bindAll({cutoff});
            return RecordTable::first<EnergyWindow>(st);
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool AppDatabase::completeAbandonedWindows(const std::optional<EnergyWindow>& keeping) {
    try {
        return queue_->write([&](WriteContext& ctx) {
            auto st = ctx.db.prepare(RecordTable::selectAll<EnergyWindow>() + " WHERE isCompleted = 0");
            auto open = RecordTable::read<EnergyWindow>(st);
            if (keeping) std::erase_if(open, [&](const EnergyWindow& w) { return w.id == keeping->id; });
            if (open.empty()) return false;
            std::vector<std::string> empty;
            for (auto& w : open) {
                if (w.durationSeconds > 0) {
                    auto done = std::make_shared<EnergyWindow>(std::move(w));
                    done->isCompleted = true;
                    RecordTable::save(ctx.db, *done);
                    ctx.afterCommit([this, done] { cache_.upsert(std::shared_ptr<const EnergyWindow>(done)); });
                } else {
                    empty.push_back(w.id);
                }
            }
            if (!empty.empty())
                ctx.db.prepare("DELETE FROM energyWindow WHERE id IN (SELECT value FROM json_each(?))")
                    .bindAll({jsonIdList(empty)})
                    .run();
            return true;
        });
    } catch (...) {
        StoreReport::print("❌ AppDatabase.completeAbandonedWindows error:", StoreReport::errorText(std::current_exception()));
        return false;
    }
}

std::optional<EnergyWindow> AppDatabase::lastCompletedWindow() {
    try {
        return queue_->read([&](Connection& db) {
            auto st = db.prepare(RecordTable::selectAll<EnergyWindow>() +
                                 " WHERE isCompleted = 1 ORDER BY timestamp DESC");
            return RecordTable::first<EnergyWindow>(st);
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<EnergyWindow> AppDatabase::lastCompletedWindow(Instant before) {
    try {
        return queue_->read([&](Connection& db) {
            auto st = db.prepare(RecordTable::selectAll<EnergyWindow>() +
                                 " WHERE isCompleted = 1 AND timestamp < ? ORDER BY timestamp DESC");
            st.bindAll({before});
            return RecordTable::first<EnergyWindow>(st);
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<WindowCache::Ref> AppDatabase::warmCache() {
    return queue_->read([&](Connection& db) {
        auto st = db.prepare(RecordTable::selectAll<EnergyWindow>() + " WHERE isCompleted = 1 ORDER BY timestamp ASC");
        std::vector<WindowCache::Ref> refs;
        for (auto& w : RecordTable::read<EnergyWindow>(st)) refs.push_back(std::make_shared<const EnergyWindow>(std::move(w)));
        cache_.warm(refs); // still on the queue: no write can slip in between
        return refs;
    });
}

WindowList AppDatabase::completedWindows(Instant since) {
    if (auto cached = cache_.completedRefs(since)) return WindowList(std::move(*cached));
    try {
        auto all = warmCache();
        std::erase_if(all, [&](const WindowCache::Ref& w) { return w->timestamp < since; });
        return WindowList(std::move(all));
    } catch (const std::exception&) {
        return {};
    }
}

WindowList AppDatabase::completedWindows(const std::vector<std::string>& ids) {
    if (ids.empty()) return {};
    if (auto cached = cache_.completedRefs(ids)) return WindowList(std::move(*cached));
    try {
        return queue_->read([&](Connection& db) {
            auto st = db.prepare(RecordTable::selectAll<EnergyWindow>() +
                                 " WHERE isCompleted = 1 AND id IN (SELECT value FROM json_each(?))"
                                 " ORDER BY timestamp ASC");
            st.bindAll({jsonIdList(ids)});
            std::vector<WindowCache::Ref> refs;
            for (auto& w : RecordTable::read<EnergyWindow>(st))
                refs.push_back(std::make_shared<const EnergyWindow>(std::move(w)));
            return WindowList(std::move(refs));
        });
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<Instant> AppDatabase::oldestCompletedTimestamp() {
    try {
        return queue_->read([&](Connection& db) -> std::optional<Instant> {
            auto v = db.prepare("SELECT MIN(timestamp) FROM energyWindow WHERE isCompleted = 1").scalar();
            if (!v || !v->text()) return std::nullopt;
            return Instant::parseColumn(*v->text());
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

WriteStatus AppDatabase::deleteWindows(Instant olderThan) {
    return StoreReport::guardedWrite(
        [&] {
            queue_->write([&](WriteContext& ctx) {
                ctx.db.prepare("DELETE FROM energyWindow WHERE timestamp < ?").bindAll({olderThan}).run();
                ctx.afterCommit([this, olderThan] { cache_.remove(olderThan); });
            });
        },
        [&](const std::string& e) {
            StoreReport::print("❌ AppDatabase.deleteWindows error:", e);
        });
}

WriteStatus AppDatabase::eraseMeasurements() {
    try {
        queue_->write([&](WriteContext& ctx) {
            for (const char* table : {"energyWindow", "sessionSummary", "quitReceiptSample"}) {
                ctx.db.execute(std::string("DELETE FROM \"") + table + "\"");
                ctx.markChanged(table);
            }
            ctx.afterCommit([this] { cache_.removeAll(); });
        });
    } catch (...) {
        const auto e = StoreReport::errorText(std::current_exception());
        StoreReport::log("erase", e);
        return WriteStatus::failure(e);
    }
    return StoreReport::guardedWrite(
        [&] {
            queue_->writeWithoutTransaction([&](Connection& db) {
                db.execute("VACUUM");
                vacuums_.fetch_add(1);
                if (!queue_->isInMemory()) db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
            });
        },
        [&](const std::string& e) {
            StoreReport::log("erase", e); // the deletes stay committed
        });
}

StoreStream<std::int64_t> AppDatabase::completedWindowsStream() {
    return makeStream<std::int64_t>(*queue_, {"energyWindow"}, [](Connection& db) {
        auto& st = db.cached("SELECT COUNT(*) FROM energyWindow WHERE isCompleted = 1");
        auto v = st.scalar();
        return v && v->integer() ? *v->integer() : std::int64_t{0};
    });
}

StoreStream<std::string> AppDatabase::sessionSummaryStream() {
    return makeStream<std::string>(*queue_, {"sessionSummary"}, [](Connection& db) {
        auto& st = db.cached("SELECT COUNT(*)\n"
                             "    || '|' || COALESCE(MAX(endedAt), '')\n"
                             "    || '|' || COALESCE(SUM(measuredSeconds), 0)\n"
                             "FROM sessionSummary");
        auto v = st.scalar();
        return v && v->text() ? *v->text() : std::string();
    });
}

} // namespace vantorel
