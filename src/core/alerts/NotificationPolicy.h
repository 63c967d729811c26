#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/support/Instant.h"

namespace vantorel {

// The spacing of notifications: one shared pause after any spaced
// notification, a longer one per application group, and the adapter-short
// notification's one turn per stretch on mains. Memory only: a restart may
// notify at once.
struct NotificationPolicy {
    // Names the asking kind; no rule reads it.
    enum class Kind { drain, adapter, night };

    static constexpr double spacingSeconds = 1200;
    static constexpr double perAppSpacingSeconds = 3600;

    std::optional<Instant> lastNotificationAt{};
    std::map<std::string, Instant> lastByApp{};
    bool notifiedAdapterShortThisStint = false;

    // A stored instant later than `now` (clock set back) blocks until `now`
    // passes it by the spacing.
    bool canNotify(Kind kind, Instant now) const;
    bool canNotifyApp(const std::string& groupID, Instant now) const;
    // Never moves the last instant backwards.
    void recordNotification(Kind kind, Instant now);
    void recordNotification(const std::string& groupID, Instant now);
    // False ends the stretch; true takes its one turn.
    bool shouldNotifyAdapterShort(bool isShort);

    bool operator==(const NotificationPolicy&) const = default;
};

} // namespace vantorel
