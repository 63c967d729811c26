#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

#include "core/domain/SavingsSummary.h"
#include "core/store/AppDatabase.h"
#include "core/store/StoreUnavailable.h"
#include "core/support/Observable.h"
#include "core/support/Preferences.h"

namespace vantorel {

// Whether the popover opens on a one-off announcement instead of its usual
// screen. What is due and what was dismissed lives in the preferences, so an
// undismissed announcement comes back after a restart. Main thread only.
class AnnouncementService {
public:
    // Written by the store when it started afresh from a damaged file.
    static constexpr const char* recoveredAtKey = AppDatabase::recoveredAtKey;
    static constexpr const char* seenReviewKey = "vantorel.seen.review";
    static constexpr std::int64_t reviewQuits = 10;
    static constexpr double reviewMinutes = 60;

    struct Review {
        double reclaimedMinutes = 0;
        std::int64_t measuredQuits = 0;
        bool operator==(const Review&) const = default;
    };
    struct HistoryRecovered {
        bool operator==(const HistoryRecovered&) const = default;
    };
    // The store file is kept but cannot be used: this session is in memory.
    struct KeptInMemory {
        StoreUnavailable why = StoreUnavailable::unreachable;
        bool operator==(const KeptInMemory&) const = default;
    };
    using Announcement = std::variant<Review, HistoryRecovered, KeptInMemory>;

    // `storeUnavailable` tells, at each call, why the store runs in memory
    // (AppDatabase::unavailable); without it that is never announced.
    explicit AnnouncementService(Preferences& defaults,
                                 std::function<std::optional<StoreUnavailable>()> storeUnavailable = {})
        : defaults_(defaults), storeUnavailable_(std::move(storeUnavailable)) {}
    AnnouncementService(const AnnouncementService&) = delete;
    AnnouncementService& operator=(const AnnouncementService&) = delete;

    // Reads the preferences and the store's state at every call; writes nothing.
    std::optional<Announcement> current(const SavingsSummary& savings) const;
    // Remembers the dismissal (of the in-memory notice, for this run only)
    // and always raises the revision.
    void dismiss(const Announcement& announcement);

    // Raised by every dismissal, so views ask current() again.
    std::uint64_t revision() const { return revision_.get(); }
    [[nodiscard]] Subscription observeRevision(std::function<void(const std::uint64_t&)> cb) {
        return revision_.subscribe(std::move(cb));
    }

private:
    Preferences& defaults_;
    std::function<std::optional<StoreUnavailable>()> storeUnavailable_;
    bool keptInMemoryDismissed_ = false;
    Observable<std::uint64_t> revision_{0};
};

} // namespace vantorel
