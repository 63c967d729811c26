#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/BatterySession.h"
#include "core/store/WindowList.h"

namespace vantorel {

// Battery sessions from energy windows, and the rules of "still running" and
// "worth listing". Pure: the caller passes now.
struct BatterySessionBuilder {
    // Newest first; the windows may come in any order.
    static std::vector<BatterySession> sessions(const std::vector<EnergyWindow>& windows, Instant now);
    // The same over the store's shared windows, without copying them (a
    // template so that a braced empty list still means the vector).
    template <std::same_as<WindowList> Shared>
    static std::vector<BatterySession> sessions(const Shared& windows, Instant now) {
        return fromShared(windows, now);
    }
    // The id of the newest summary while it is still running; summaries newest first.
    static std::optional<std::string> runningID(const std::vector<SessionSummary>& summaries, Instant now);
    // Ended less than 180 s before now.
    static bool isRunning(Instant endedAt, Instant now);
    // Long enough (5 minutes), still running, or started less than 5 minutes ago.
    static bool isJournalWorthy(double durationMinutes, Instant startedAt, Instant endedAt, Instant now);

private:
    static std::vector<BatterySession> fromShared(const WindowList& windows, Instant now);
    static std::vector<BatterySession> fromPointers(std::vector<const EnergyWindow*> windows, Instant now);
};

} // namespace vantorel
