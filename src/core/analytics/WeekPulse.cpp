/*
 * Turns one week's raw facts into bucketed values and flattens them into string parameters. The
 * constructor passes each count through `Bucket::count`, the shares through `Bucket::share` and
 * the week index through `Bucket::week`. `parameters` writes fixed keys, then a shown and tapped
 * pair for every banner kind, then the optional fields only when they are present.
 */
#include "core/analytics/WeekPulse.h"

#include <algorithm>

#include "core/analytics/Bucket.h"

namespace vantorel {
namespace {

std::map<std::string, int> bucketed(const std::map<std::string, std::int64_t>& counts) {
    std::map<std::string, int> out;
    // Keys are kept as they are; only the values are bucketed.
    for (const auto& [key, value] : counts) out[key] = Bucket::count(value);
    return out;
}

int entry(const std::map<std::string, int>& byKind, BannerKind kind) {
    const auto it = byKind.find(std::string(rawValue(kind)));
    // A kind missing from the map reads as 0, so every banner kind still gets both of its fields.
    return it == byKind.end() ? 0 : it->second;
}

} // namespace

// Battery days are clamped rather than bucketed: 12 becomes 7 and -1 becomes 0. The saved minutes
// and floor are copied as they are.
WeekPulse::WeekPulse(const Raw& raw)
    : week(Bucket::week(raw.weeksSinceInstall)),
      batteryDays(static_cast<int>(std::clamp<std::int64_t>(raw.batteryDays, 0, 7))),
      popoverOpens(Bucket::count(raw.popoverOpens)),
      statsOpens(Bucket::count(raw.statsOpens)),
      quits(Bucket::count(raw.quits)),
      heroShare(Bucket::share(raw.heroShare)),
      sleepShare(raw.sleepShare ? std::optional<int>(Bucket::share(*raw.sleepShare)) : std::nullopt),
      nightsOpened(Bucket::count(raw.nightsOpened)),
      notifyShown(Bucket::count(raw.notifyShown)),
      notifyTapped(Bucket::count(raw.notifyTapped)),
      notifyShownByKind(bucketed(raw.notifyShownByKind)),
      notifyTappedByKind(bucketed(raw.notifyTappedByKind)),
      notifyAuth(raw.notifyAuth),
      topCard(raw.topCard),
      savedMinutes(raw.savedMinutes),
      floor(raw.floor) {}

std::string WeekPulse::Field::notifyShown(BannerKind kind) {
    return "notifyShown" + std::string(field(kind));
}

std::string WeekPulse::Field::notifyTapped(BannerKind kind) {
    return "notifyTapped" + std::string(field(kind));
}

std::map<std::string, std::string> WeekPulse::parameters() const {
    std::map<std::string, std::string> p{
        {"week", std::to_string(week)},
        {"batteryDays", std::to_string(batteryDays)},
        {"popoverOpens", std::to_string(popoverOpens)},
        {"statsOpens", std::to_string(statsOpens)},
        {"quits", std::to_string(quits)},
        {"heroShare", std::to_string(heroShare)},
        {"nightsOpened", std::to_string(nightsOpened)},
        {"notifyShown", std::to_string(notifyShown)},
        {"notifyTapped", std::to_string(notifyTapped)},
        {"notifyAuth", std::string(rawValue(notifyAuth))},
    };
    // Kinds are taken from `allBannerKinds`, not from the maps, so map keys outside that list are
    // not sent.
    for (auto kind : allBannerKinds) {
        p[Field::notifyShown(kind)] = std::to_string(entry(notifyShownByKind, kind));
        p[Field::notifyTapped(kind)] = std::to_string(entry(notifyTappedByKind, kind));
    }
    // A missing sleep share or top card leaves its key out rather than sending a placeholder.
    if (sleepShare) p["sleepShare"] = std::to_string(*sleepShare);
    if (topCard) p["topCard"] = std::string(rawValue(*topCard));
    // Floor parameters are merged last, so a floor key equal to an earlier key replaces its value.
    if (floor)
        for (auto& [key, value] : floor->parameters()) p[key] = value;
    return p;
}

} // namespace vantorel
