#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/analytics/BannerKind.h"
#include "core/analytics/CardKind.h"
#include "core/analytics/FloorPulse.h"
#include "core/analytics/NotifyAuth.h"

namespace vantorel {

// One closed week of usage, bucketed before it leaves the machine; only the
// battery days (capped at 7) and the saved minutes travel as they are.
struct WeekPulse {
    struct Raw {
        std::int64_t weeksSinceInstall = 0;
        std::int64_t batteryDays = 0;
        std::int64_t popoverOpens = 0;
        std::int64_t statsOpens = 0;
        std::int64_t quits = 0;
        double heroShare = 0;
        std::optional<double> sleepShare;
        std::int64_t nightsOpened = 0;
        std::int64_t notifyShown = 0;
        std::int64_t notifyTapped = 0;
        std::map<std::string, std::int64_t> notifyShownByKind;
        std::map<std::string, std::int64_t> notifyTappedByKind;
        NotifyAuth notifyAuth = NotifyAuth::unknown;
        std::optional<CardKind> topCard;
        double savedMinutes = 0;
        std::optional<FloorPulse> floor;
    };

    int week = 0;
    int batteryDays = 0;
    int popoverOpens = 0;
    int statsOpens = 0;
    int quits = 0;
    int heroShare = 0;
    std::optional<int> sleepShare;
    int nightsOpened = 0;
    int notifyShown = 0;
    int notifyTapped = 0;
    std::map<std::string, int> notifyShownByKind;
    std::map<std::string, int> notifyTappedByKind;
    NotifyAuth notifyAuth = NotifyAuth::unknown;
    std::optional<CardKind> topCard;
    double savedMinutes = 0;
    std::optional<FloorPulse> floor;

    WeekPulse() = default;
    explicit WeekPulse(const Raw& raw);

    struct Field {
        // "notifyShownDrain", "notifyTappedNight", ...
        static std::string notifyShown(BannerKind kind);
        static std::string notifyTapped(BannerKind kind);
    };

    // The raw parameters, before the area prefix; savedMinutes is not one.
    std::map<std::string, std::string> parameters() const;

    bool operator==(const WeekPulse&) const = default;
};

} // namespace vantorel
