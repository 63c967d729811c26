/*
 * Totals the whole battery minutes of measured manual quits, over all time and over the last seven
 * days, and finds an application's newest confirmed receipt. The constructor and refresh reload
 * every receipt from the database. recompute then publishes a fresh summary through the
 * observable.
 */
#include "core/alerts/SavingsService.h"

#include <cmath>

namespace vantorel {

namespace {
// Seven days in seconds.
constexpr double week = 604800;
constexpr double trustedManagedDrop = 4.8;
} // namespace

SavingsService::SavingsService(AppDatabase& appDatabase, const Clock& clock)
    : summary_(SavingsSummary{}), appDatabase_(appDatabase), clock_(clock) {
    refresh();
}

void SavingsService::refresh() {
    events_ = appDatabase_.measuredManualQuits();
    recompute();
}

double SavingsService::wholeMinutes(const QuitReceiptSample& receipt) {
    const auto minutes = receipt.measuredMinutes();
    if (!minutes || !std::isfinite(*minutes)) return 0;
    // Truncates toward zero, so 12.9 minutes count as 12.
    const double whole = std::trunc(*minutes);
    // Beyond a 64-bit count only absurd readings get there.
    return std::fabs(whole) >= 9.2e18 ? 0 : whole;
}

void SavingsService::recompute() {
    const Instant weekStart = clock_.now().addingSeconds(-week);
    SavingsSummary s;
    for (const auto& e : events_) {
        const double minutes = wholeMinutes(e);
        // Results below one minute, including zero and negative ones, are left out of both the
        // totals and the counts.
        if (minutes < 1) continue;
        s.totalMinutes += minutes;
        ++s.totalCount;
        // The week window includes an exit exactly seven days ago.
        if (e.exitAt >= weekStart) {
            s.weekMinutes += minutes;
            ++s.weekCount;
        }
    }
    summary_.set(s);
}

std::optional<QuitReceiptSample> SavingsService::lastMeasurement(const std::string& appName) {
    const auto rows = appDatabase_.poolConfirmedQuits(trustedManagedDrop);
    // Rows are scanned from the back, so the last matching row the query returns is chosen.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->appName == appName && it->postWatts && *it->postWatts < it->preWatts && it->outcome == "measured" &&
            wholeMinutes(*it) >= 1)
            return *it;
    }
    return std::nullopt;
}

} // namespace vantorel
