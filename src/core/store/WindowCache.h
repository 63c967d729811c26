#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/support/Instant.h"

namespace vantorel {

// The in-memory, time-ordered copy of every completed window. Cold until the
// first warm-up; from then on the store keeps it in step with the table after
// each commit. Windows are held immutable and shared, so a read copies
// pointers, not process lists. Lock order: the store's queue first, then this.
template <class Window>
class BasicWindowCache {
public:
    using Ref = std::shared_ptr<const Window>;

    bool isWarm() const {
        std::lock_guard lock(mutex_);
        return warm_;
    }

    void upsert(Window window) { upsert(std::make_shared<const Window>(std::move(window))); }
    void upsert(Ref window) {
        std::lock_guard lock(mutex_);
        if (!warm_) return; // the table has it; warm-up will read it
        for (auto& w : windows_)
            if (w->id == window->id) {
                w = std::move(window);
                return;
            }
        // After every window with the same or an earlier start.
        auto pos = std::partition_point(windows_.begin(), windows_.end(),
                                        [&](const Ref& w) { return !(w->timestamp > window->timestamp); });
        windows_.insert(pos, std::move(window));
    }

    void remove(Instant olderThan) {
        std::lock_guard lock(mutex_);
        if (!warm_) return;
        std::erase_if(windows_, [&](const Ref& w) { return w->timestamp < olderThan; });
    }

    std::optional<std::vector<Ref>> completedRefs(Instant since) const {
        std::lock_guard lock(mutex_);
        if (!warm_) return std::nullopt;
        auto pos = std::partition_point(windows_.begin(), windows_.end(),
                                        [&](const Ref& w) { return w->timestamp < since; });
        return std::vector<Ref>(pos, windows_.end());
    }

    std::optional<std::vector<Ref>> completedRefs(const std::vector<std::string>& ids) const {
        std::lock_guard lock(mutex_);
        if (!warm_) return std::nullopt;
        const std::unordered_set<std::string> wanted(ids.begin(), ids.end());
        std::vector<Ref> out;
        for (const auto& w : windows_)
            if (wanted.count(w->id)) out.push_back(w);
        return out;
    }

    void warm(std::vector<Ref> refs) {
        std::stable_sort(refs.begin(), refs.end(),
                         [](const Ref& a, const Ref& b) { return a->timestamp < b->timestamp; });
        std::lock_guard lock(mutex_);
        windows_ = std::move(refs);
        warm_ = true;
    }

    void removeAll() {
        std::lock_guard lock(mutex_);
        windows_.clear();
        warm_ = true; // the table is known to be empty
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return windows_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Ref> windows_;
    bool warm_ = false;
};

using WindowCache = BasicWindowCache<EnergyWindow>;

} // namespace vantorel
