#include "core/store/DatabaseQueue.h"

#include <vector>

namespace vantorel {

DatabaseQueue::Guard::Guard(DatabaseQueue& queue) : q(queue) {
    if (q.owner_.load() == std::this_thread::get_id()) {
        nested = true;
        return;
    }
    q.mutex_.lock();
    q.owner_.store(std::this_thread::get_id());
}

DatabaseQueue::Guard::~Guard() {
    if (nested) return;
    q.owner_.store(std::thread::id{});
    q.mutex_.unlock();
}

DatabaseQueue::DatabaseQueue(Connection connection) : connection_(std::move(connection)) {
    connection_.setChangeHook([this](const char* table) {
        if (table) reported_.insert(table);
    });
}

DatabaseQueue::~DatabaseQueue() { connection_.setChangeHook(nullptr); }

void DatabaseQueue::finish(WriteContext& ctx) {
    // Committed: only now may in-memory copies follow the table.
    auto actions = std::move(ctx.pendingAfterCommit());
    for (auto& a : actions) a();
    std::set<std::string> changed = std::move(ctx.changedTables());
    changed.insert(reported_.begin(), reported_.end());
    reported_.clear();
    if (changed.empty()) return;
    std::vector<std::shared_ptr<Observer>> due;
    {
        std::lock_guard lock(*observersMutex_);
        for (auto& [id, o] : *observers_)
            for (const auto& t : o->tables)
                if (changed.count(t)) {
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
