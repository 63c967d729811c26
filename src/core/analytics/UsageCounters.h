#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/analytics/BannerKind.h"
#include "core/analytics/CardKind.h"
#include "core/support/Instant.h"
#include "core/support/Preferences.h"

namespace vantorel {

// The week's raw usage counts, kept in the preferences whether or not
// analytics is on. Every read-modify-write holds the counters' lock, so
// concurrent notes are never lost and never straddle a roll-over.
class UsageCounters {
public:
    static constexpr const char* weekStartedAtKey = "vantorel.pulse.weekStartedAt";
    static constexpr const char* popoverOpensKey = "vantorel.pulse.popoverOpens";
    static constexpr const char* statsOpensKey = "vantorel.pulse.statsOpens";
    static constexpr const char* quitsKey = "vantorel.pulse.quits";
    static constexpr const char* nightsOpenedKey = "vantorel.pulse.nightsOpened";
    static constexpr const char* notifyShownKey = "vantorel.pulse.notifyShown";
    static constexpr const char* notifyTappedKey = "vantorel.pulse.notifyTapped";
    static constexpr const char* cardsKey = "vantorel.pulse.cards";
    static constexpr const char* batteryDaysKey = "vantorel.pulse.batteryDays";
    static constexpr std::size_t maxBatteryDays = 14;

    struct Snapshot {
        Instant startedAt;
        std::int64_t popoverOpens = 0;
        std::int64_t statsOpens = 0;
        std::int64_t quits = 0;
        std::int64_t nightsOpened = 0;
        std::map<std::string, std::int64_t> notifyShownByKind;
        std::map<std::string, std::int64_t> notifyTappedByKind;
        std::int64_t batteryDays = 0;
        std::map<std::string, std::int64_t> cards;

        std::int64_t notifyShown() const;
        std::int64_t notifyTapped() const;
        // quitApp cards over all cards; 0 when none was counted.
        double heroShare() const;
        // Highest count above 0, ties to the key that sorts first.
        std::optional<CardKind> topCard() const;

        bool operator==(const Snapshot&) const = default;
    };

    explicit UsageCounters(Preferences& defaults);

    void notePopoverOpened();
    void noteStatsWindowOpened();
    void noteQuit();
    void noteNightOpened();
    void noteNotificationShown(BannerKind kind);
    void noteNotificationTapped(BannerKind kind);
    // Only the first card of each popover showing counts.
    void noteCardShown(CardKind card);
    void noteBatteryDay(Instant now);

    // Closes the week once `weekSeconds` have passed since its start: hands
    // out its counts and starts the next week at `now`. The first call only
    // starts the week; a start in the future restarts it at `now`.
    std::optional<Snapshot> rollOver(Instant now, double weekSeconds);

    // The calendar day of `now` in the user's time zone: "2025-3-7".
    static std::string dayKey(Instant now);

private:
    void bump(std::string_view key);
    void bump(std::string_view key, std::string_view entry);
    std::map<std::string, std::int64_t> readCounts(std::string_view key) const;

    Preferences& defaults_;
    std::mutex lock_;
    bool cardCountedThisShow_ = false;
};

} // namespace vantorel
