#include "core/settings/AnnouncementService.h"

#include <cmath>

namespace vantorel {

std::optional<AnnouncementService::Announcement> AnnouncementService::current(const SavingsSummary& savings) const {
    // Any value under the key counts: the store writes an instant, older builds may not have.
    if (defaults_.contains(recoveredAtKey)) return HistoryRecovered{};
    if (storeUnavailable_ && !keptInMemoryDismissed_) {
        if (const auto why = storeUnavailable_()) return KeptInMemory{*why};
    }
    if (defaults_.getBool(seenReviewKey).value_or(false)) return std::nullopt;
    // A comparison with NaN is false, but infinity would pass it.
    if (!std::isfinite(savings.totalMinutes)) return std::nullopt;
    if (savings.totalCount >= reviewQuits && savings.totalMinutes >= reviewMinutes)
        return Review{savings.totalMinutes, savings.totalCount};
    return std::nullopt;
}

void AnnouncementService::dismiss(const Announcement& announcement) {
    if (std::holds_alternative<Review>(announcement)) {
        defaults_.setBool(seenReviewKey, true);
    } else if (std::holds_alternative<KeptInMemory>(announcement)) {
        keptInMemoryDismissed_ = true;
    } else {
        defaults_.remove(recoveredAtKey);
    }
    // Unsigned: wraps to 0 past the largest value. Set always differs, so observers always hear.
    revision_.set(revision_.get() + 1);
}

} // namespace vantorel
