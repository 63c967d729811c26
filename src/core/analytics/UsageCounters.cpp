/*
 * Keeps the week's usage counts in the preferences and closes them into a `Snapshot`. Single
 * counts are stored as integers, per-kind counts as a JSON object keyed by raw value, and battery
 * days as a list of day keys. Each note does its read, increment and write while holding `lock_`.
 * `rollOver` reads everything, deletes it and starts the next week under the same lock. The
 * `Snapshot` helpers derive totals, the quit-app share and the top card from the stored maps.
 */
#include "core/analytics/UsageCounters.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <unicode/calendar.h>

#include "core/support/LocaleContext.h"

namespace vantorel {
namespace {

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

// A counter at the top stays there instead of wrapping.
std::int64_t plusOne(std::int64_t value) { return value == kMaxCount ? value : value + 1; }

// Counts come from a file anyone could have edited: a negative one counts 0.
std::int64_t clampedCount(std::optional<std::int64_t> value) { return std::max<std::int64_t>(value.value_or(0), 0); }

// Sums of clamped counts stop at the largest count instead of overflowing.
std::int64_t saturatingSum(const std::map<std::string, std::int64_t>& counts) {
    std::int64_t sum = 0;
    // `readCounts` makes every count non-negative, so testing `n` against the room left,
    // `kMaxCount - sum`, is enough to keep the sum from overflowing.
    for (const auto& [_, n] : counts) sum = n > kMaxCount - sum ? kMaxCount : sum + n;
    return sum;
}

} // namespace

std::int64_t UsageCounters::Snapshot::notifyShown() const { return saturatingSum(notifyShownByKind); }

std::int64_t UsageCounters::Snapshot::notifyTapped() const { return saturatingSum(notifyTappedByKind); }

double UsageCounters::Snapshot::heroShare() const {
    double all = 0;
    for (const auto& [_, n] : cards) all += static_cast<double>(n);
    // With no counted cards the share is 0 rather than a division by zero.
    if (all <= 0) return 0;
    const auto it = cards.find(std::string(rawValue(CardKind::quitApp)));
    // For example, {quitApp: 3, other: 1} gives 3 / 4 = 0.75.
    return it == cards.end() ? 0 : static_cast<double>(it->second) / all;
}

std::optional<CardKind> UsageCounters::Snapshot::topCard() const {
    const std::pair<const std::string, std::int64_t>* best = nullptr;
    // The map iterates in key order, so the first of equal counts wins.
    for (const auto& entry : cards)
        if (entry.second > 0 && (!best || entry.second > best->second)) best = &entry;
    if (!best) return std::nullopt;
    // The winning key is turned back into a `CardKind` through `cardKindFromRaw`.
    return cardKindFromRaw(best->first);
}

UsageCounters::UsageCounters(Preferences& defaults) : defaults_(defaults) {}

void UsageCounters::notePopoverOpened() {
    std::lock_guard guard(lock_);
    // The flag is reset and the count raised in one hold of the lock. Calling `bump` here would
    // lock the non-recursive `lock_` a second time.
    cardCountedThisShow_ = false;
    defaults_.setInt(popoverOpensKey, plusOne(clampedCount(defaults_.getInt(popoverOpensKey))));
}

void UsageCounters::noteStatsWindowOpened() { bump(statsOpensKey); }
void UsageCounters::noteQuit() { bump(quitsKey); }
void UsageCounters::noteNightOpened() { bump(nightsOpenedKey); }
void UsageCounters::noteNotificationShown(BannerKind kind) { bump(notifyShownKey, rawValue(kind)); }
void UsageCounters::noteNotificationTapped(BannerKind kind) { bump(notifyTappedKey, rawValue(kind)); }

void UsageCounters::noteCardShown(CardKind card) {
    {
        std::lock_guard guard(lock_);
        // `exchange` returns the old flag, so only the first card since the popover opened gets
        // past this line. The lock is released before `bump`, because `bump` takes it again.
        if (std::exchange(cardCountedThisShow_, true)) return;
    }
    bump(cardsKey, rawValue(card));
}

void UsageCounters::noteBatteryDay(Instant now) {
    // The ICU day lookup runs before the lock is taken.
    const auto key = dayKey(now);
    std::lock_guard guard(lock_);
    auto days = defaults_.getStringList(batteryDaysKey).value_or(std::vector<std::string>{});
    // A day already in the list is not added again, so the list holds distinct days.
    if (std::find(days.begin(), days.end(), key) != days.end()) return;
    days.push_back(key);
    // The oldest entries at the front are dropped; for example, 15 days keeps the last 14.
    if (days.size() > maxBatteryDays) days.erase(days.begin(), days.end() - maxBatteryDays);
    defaults_.setStringList(batteryDaysKey, days);
}

// For example, a week started 6 days ago returns nothing; one started 7 or more days ago returns a
// snapshot.
std::optional<UsageCounters::Snapshot> UsageCounters::rollOver(Instant now, double weekSeconds) {
    std::lock_guard guard(lock_);
    const auto start = defaults_.getInstant(weekStartedAtKey);
    if (!start || *start > now) {
        // First use, or the clock was set back: the counts so far join this week.
        defaults_.setInstant(weekStartedAtKey, now);
        return std::nullopt;
    }
    if (now.secondsSince(*start) < weekSeconds) return std::nullopt;

    Snapshot s;
    s.startedAt = *start;
    s.popoverOpens = clampedCount(defaults_.getInt(popoverOpensKey));
    s.statsOpens = clampedCount(defaults_.getInt(statsOpensKey));
    s.quits = clampedCount(defaults_.getInt(quitsKey));
    s.nightsOpened = clampedCount(defaults_.getInt(nightsOpenedKey));
    s.notifyShownByKind = readCounts(notifyShownKey);
    s.notifyTappedByKind = readCounts(notifyTappedKey);
    s.cards = readCounts(cardsKey);
    // This is the number of distinct stored days, up to 14, so it can exceed 7.
    s.batteryDays = static_cast<std::int64_t>(defaults_.getStringList(batteryDaysKey).value_or(std::vector<std::string>{}).size());
    // The counts are removed in the same lock hold as the reads, so no note can land between the
    // read and the removal.
    for (const char* key : {popoverOpensKey, statsOpensKey, quitsKey, nightsOpenedKey, notifyShownKey, notifyTappedKey,
                            batteryDaysKey, cardsKey})
        defaults_.remove(key);
    // The next week starts at `now`, not at start plus one week, so each week also includes the
    // time until the next check.
    defaults_.setInstant(weekStartedAtKey, now);
    return s;
}

// ICU months start at 0, hence the offset of 1; the fields are not zero-padded. Any failure reads
// as 0, so failed days all share the key "0-0-0".
std::string UsageCounters::dayKey(Instant now) {
    const auto context = LocaleContext::current();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuLocale(), status));
    int year = 0, month = 0, day = 0;
    if (U_SUCCESS(status) && calendar) {
        calendar->setTime(static_cast<UDate>(now.millis()), status);
        auto read = [&](UCalendarDateFields field, int offset) {
            UErrorCode fieldStatus = U_ZERO_ERROR;
            const int value = calendar->get(field, fieldStatus);
            // The status from `setTime` is checked along with each field's own status.
            return U_SUCCESS(status) && U_SUCCESS(fieldStatus) ? value + offset : 0;
        };
        year = read(UCAL_YEAR, 0);
        month = read(UCAL_MONTH, 1);
        day = read(UCAL_DATE, 0);
    }
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

void UsageCounters::bump(std::string_view key) {
    std::lock_guard guard(lock_);
    defaults_.setInt(key, plusOne(clampedCount(defaults_.getInt(key))));
}

void UsageCounters::bump(std::string_view key, std::string_view entry) {
    std::lock_guard guard(lock_);
    auto counts = readCounts(key);
    // A kind not yet counted starts at 0 through `operator[]`; the whole map is then written back
    // as one JSON object.
    auto& n = counts[std::string(entry)];
    n = plusOne(n);
    Json object = Json::object();
    for (const auto& [k, v] : counts) object[k] = v;
    defaults_.setJson(key, object);
}

std::map<std::string, std::int64_t> UsageCounters::readCounts(std::string_view key) const {
    std::map<std::string, std::int64_t> counts;
    const auto object = defaults_.getJson(key);
    // A missing value or one that is not a JSON object reads as no counts.
    if (!object || !object->is_object()) return counts;
    for (auto it = object->begin(); it != object->end(); ++it) {
        // One stray value spoils the whole dictionary: start afresh.
        if (!it.value().is_number_integer()) return {};
        // Above the largest count (stored unsigned) reads as the largest.
        counts[it.key()] = clampedCount(jsonAs<std::int64_t>(it.value()).value_or(kMaxCount));
    }
    return counts;
}

} // namespace vantorel
