/*
 * Serialises every use of the queue's connection with a re-entrant guard, collects the tables the
 * connection reports as changed, and tells table observers once a write has committed. A Guard
 * locks mutex_ and records the owning thread; a guard made again on that thread is marked nested
 * and neither locks nor unlocks. The change hook fills reported_, and finish merges those tables
 * with the write context's own before calling each observer that watches one of them. Observer
 * storage sits behind shared pointers, so a Subscription can outlive the queue.
 */
#include "core/store/DatabaseQueue.h"

#include <utility>
#include <vector>

namespace vantorel {

DatabaseQueue::Guard::Guard(DatabaseQueue& queue) : q(queue) {
    // The thread already holds mutex_, and locking a std::mutex twice would deadlock, so the guard
    // becomes nested and its destructor leaves the lock alone.
    if (q.owner_.load() == std::this_thread::get_id()) {
        nested = true;
        return;
    }
    q.mutex_.lock();
    q.owner_.store(std::this_thread::get_id());
}

DatabaseQueue::Guard::~Guard() {
    if (nested) return;
    // Owner is cleared while the lock is still held, so a later guard on this thread is not
    // mistaken for a nested one.
    q.owner_.store(std::thread::id{});
    q.mutex_.unlock();
}

DatabaseQueue::DatabaseQueue(Connection connection)
    : connection_(std::move(connection)), inMemory_(connection_.isInMemory()) {
    watchChanges();
}

void DatabaseQueue::watchChanges() {
    // The hook captures this; the destructor removes it, and takeOver registers it again after
    // swapping connections.
    connection_.setChangeHook([this](const char* table) {
        if (table) reported_.insert(table);
    });
}

void DatabaseQueue::takeOver(DatabaseQueue& next,
                             const std::function<void(Connection& from, WriteContext& to)>& handOver,
                             const std::function<void()>& afterSwitch) {
    Guard g(*this);
    if (g.nested) throw SqlError("a store cannot move while one of its own closures runs");
    // handOver runs in next's own write before anything is swapped, so a throw here leaves both
    // queues untouched.
    next.write([&](WriteContext& ctx) { handOver(connection_, ctx); });
    {
        Guard other(next);
        std::swap(connection_, next.connection_);
        std::swap(damageHandler_, next.damageHandler_);
        inMemory_.store(connection_.isInMemory());
        next.inMemory_.store(next.connection_.isInMemory());
        // After the swap, each connection's hook still points at its old queue; registering again
        // sends its reports to the new owner.
        watchChanges();
        next.watchChanges();
        reported_.clear();
    }
    if (afterSwitch) afterSwitch();
    // Every table may now hold something else: each observer looks again.
    std::vector<std::shared_ptr<Observer>> all;
    {
        std::lock_guard lock(*observersMutex_);
        for (auto& [id, o] : *observers_) all.push_back(o);
    }
    // Observers are called from copies taken outside observersMutex_, so one may subscribe or
    // unsubscribe while being called.
    for (auto& o : all) o->fn(connection_);
}

DatabaseQueue::~DatabaseQueue() { connection_.setChangeHook(nullptr); }

void DatabaseQueue::finish(WriteContext& ctx) {
    // Committed: only now may in-memory copies follow the table.
    auto actions = std::move(ctx.pendingAfterCommit());
    // After-commit actions run before any observer, so observers read state that already follows
    // the commit.
    for (auto& a : actions) a();
    std::set<std::string> changed = std::move(ctx.changedTables());
    // Example: the context recorded {"a"} and the hook reported {"b"}, so observers of either
    // table are due.
    changed.insert(reported_.begin(), reported_.end());
    reported_.clear();
    if (changed.empty()) return;
    std::vector<std::shared_ptr<Observer>> due;
    {
        std::lock_guard lock(*observersMutex_);
        for (auto& [id, o] : *observers_)
            for (const auto& t : o->tables)
                if (changed.count(t)) {
                    // The break adds an observer at most once per commit, even when it watches
                    // several changed tables.
                    due.push_back(o);
                    break;
                }
    }
    for (auto& o : due) o->fn(connection_);
}

Subscription DatabaseQueue::observeCommits(std::set<std::string> tables, CommitObserver observer) {
    std::lock_guard lock(*observersMutex_);
    const auto id = nextObserver_++;
    (*observers_)[id] = std::make_shared<Observer>(Observer{std::move(tables), std::move(observer)});
    // Weak pointers let a Subscription released after the queue is gone do nothing instead of
    // touching freed storage.
    std::weak_ptr<std::mutex> weakMutex = observersMutex_;
    std::weak_ptr<std::map<std::uint64_t, std::shared_ptr<Observer>>> weakMap = observers_;
    return Subscription([weakMutex, weakMap, id] {
        auto m = weakMutex.lock();
        auto map = weakMap.lock();
        if (!m || !map) return;
        std::lock_guard l(*m);
        map->erase(id);
    });
}

} // namespace vantorel
