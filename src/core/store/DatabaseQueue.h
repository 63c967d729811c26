#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>

#include "core/store/Connection.h"
#include "core/store/SqlError.h"
#include "core/store/Transaction.h"
#include "core/store/WriteContext.h"
#include "core/support/Observable.h"

namespace vantorel {

// The one serial connection queue of the store: every read and write runs
// here, one at a time, while the calling thread waits. Calls made from inside
// a running closure run inline (a nested write joins the outer transaction).
class DatabaseQueue {
public:
    explicit DatabaseQueue(Connection connection);
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    // A closure that only reads, inside one read transaction (one snapshot).
    template <class F>
    auto read(F&& f) -> std::invoke_result_t<F, Connection&> {
        Guard g(*this);
        if (g.nested) return f(connection_);
        return watching([&]() -> std::invoke_result_t<F, Connection&> {
            Transaction t(connection_, Transaction::Mode::Deferred);
            if constexpr (std::is_void_v<std::invoke_result_t<F, Connection&>>) {
                f(connection_);
                t.commit();
            } else {
                auto result = f(connection_);
                t.commit();
                return result;
            }
        });
    }

    // A closure whose statements commit together or not at all. Work queued
    // with afterCommit() runs only once the commit succeeded.
    template <class F>
    auto write(F&& f) -> std::invoke_result_t<F, WriteContext&> {
        Guard g(*this);
        if (g.nested) {
            if (!current_) throw SqlError("write inside a read");
            return f(*current_);
        }
        WriteContext ctx(connection_);
        current_ = &ctx;
        struct Reset {
            DatabaseQueue& q;
            ~Reset() {
                q.current_ = nullptr;
                q.reported_.clear();
            }
        } reset{*this};
        return watching([&]() -> std::invoke_result_t<F, WriteContext&> {
            Transaction t(connection_, Transaction::Mode::Immediate);
            if constexpr (std::is_void_v<std::invoke_result_t<F, WriteContext&>>) {
                f(ctx);
                t.commit();
                finish(ctx);
            } else {
                auto result = f(ctx);
                t.commit();
                finish(ctx);
                return result;
            }
        });
    }

    // For statements SQLite refuses inside a transaction (VACUUM, some pragmas).
    template <class F>
    auto writeWithoutTransaction(F&& f) -> std::invoke_result_t<F, Connection&> {
        Guard g(*this);
        if (g.nested) return f(connection_);
        WriteContext ctx(connection_);
        struct Reset {
            DatabaseQueue& q;
            ~Reset() { q.reported_.clear(); }
        } reset{*this};
        return watching([&]() -> std::invoke_result_t<F, Connection&> {
            if constexpr (std::is_void_v<std::invoke_result_t<F, Connection&>>) {
                f(connection_);
                finish(ctx);
            } else {
                auto result = f(connection_);
                finish(ctx);
                return result;
            }
        });
    }

    // Called on the queue after every committed change to one of the tables,
    // with the connection, so the observer can read its value there.
    using CommitObserver = std::function<void(Connection&)>;
    [[nodiscard]] Subscription observeCommits(std::set<std::string> tables, CommitObserver observer);

    bool isInMemory() const { return inMemory_.load(); }

    // Moves this queue onto `next`'s connection and `next` onto this one's,
    // keeping this queue's observers. `handOver` runs first, in one
    // transaction of `next`, with this queue's connection to read from; a
    // failure there leaves both as they were and is thrown. Then
    // `afterSwitch` runs on the new connection and every observer hears of
    // the change. Nothing else runs on this queue meanwhile.
    void takeOver(DatabaseQueue& next, const std::function<void(Connection& from, WriteContext& to)>& handOver,
                  const std::function<void()>& afterSwitch = {});

    // Told, on the queue, of every failure that says the file itself is
    // damaged (corrupt, not a database). Set once, before the queue is shared.
    void onDamage(std::function<void(const SqlError&)> handler) { damageHandler_ = std::move(handler); }

private:
    template <class Body>
    auto watching(Body&& body) -> decltype(body()) {
        try {
            return body();
        } catch (const SqlError& e) {
            if (damageHandler_ && e.kind() == SqlFailureKind::Damaged) damageHandler_(e);
            throw;
        }
    }

    struct Guard {
        explicit Guard(DatabaseQueue& q);
        ~Guard();
        DatabaseQueue& q;
        bool nested = false;
    };
    void finish(WriteContext& ctx);
    void watchChanges();

    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    Connection connection_;
    std::atomic<bool> inMemory_;
    WriteContext* current_ = nullptr;
    std::function<void(const SqlError&)> damageHandler_;
    std::set<std::string> reported_;

    struct Observer {
        std::set<std::string> tables;
        CommitObserver fn;
    };
    std::shared_ptr<std::mutex> observersMutex_ = std::make_shared<std::mutex>();
    std::shared_ptr<std::map<std::uint64_t, std::shared_ptr<Observer>>> observers_ =
        std::make_shared<std::map<std::uint64_t, std::shared_ptr<Observer>>>();
    std::uint64_t nextObserver_ = 0;
};

} // namespace vantorel
