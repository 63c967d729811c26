/*
 * Sends the product's notes to three places: events sent once per install, events logged on every
 * call, and usage counters. A once event's sent flag lives in the preferences under sentKeyPrefix
 * followed by the event kind's raw value. The install instant and the minutes until the first
 * measurement are stored there too. onceLock_ covers the check, the flag write and the logging
 * together, so two notes of one kind on two threads log one event.
 */
#include "core/analytics/FunnelTracker.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

FunnelTracker::FunnelTracker(AnalyticsServiceProtocol& service, UsageCounters& counters, Preferences& defaults,
                             const Clock& clock)
    : service_(service), counters_(counters), defaults_(defaults), clock_(clock) {}

std::string FunnelTracker::sentKey(AnalyticsEvent::Kind kind) {
    return sentKeyPrefix + std::string(AnalyticsEvent::rawValue(kind));
}

// The check and the flag write happen under one lock, and the flag is set before the event reaches
// the service.
void FunnelTracker::once(const AnalyticsEvent& event) {
    const auto key = sentKey(event.kind());
    std::lock_guard guard(onceLock_);
    if (defaults_.getBool(key).value_or(false)) return;
    // Off: nothing is written, so the event goes out the next time after consent returns.
    if (!service_.isRecording()) return;
    defaults_.setBool(key, true);
    service_.log(event);
}

void FunnelTracker::noteLaunch(bool hasBattery) {
    // Only the first launch stamps the install instant; later launches keep it. The stamp is
    // written with or without a battery, but the event needs one.
    if (!installedAt()) defaults_.setInstant(firstLaunchAtKey, clock_.now());
    if (hasBattery) once(AnalyticsEvent::FirstLaunch{});
}

// The first call stores the instant and the whole minutes since install; later calls reuse those
// stored minutes. For example, 150 s after launch stores 2. With no install stamp the delay is 0,
// and a clock that went backwards clamps it to 0. The lock is released before once takes it again,
// because std::mutex is not recursive.
void FunnelTracker::noteFirstMeasurement(Instant now) {
    {
        std::lock_guard guard(onceLock_);
        if (!defaults_.getInstant(firstMeasurementAtKey)) {
            defaults_.setInstant(firstMeasurementAtKey, now);
            const Instant launch = installedAt().value_or(now);
            const double seconds = std::max(0.0, now.secondsSince(launch));
            defaults_.setInt(firstMeasurementMinutesKey, static_cast<std::int64_t>(std::trunc(seconds / 60)));
        }
    }
    // Runs on every call, so an event held back while not recording goes out on a later call,
    // still carrying the first delay.
    once(AnalyticsEvent::FirstMeasurement{defaults_.getInt(firstMeasurementMinutesKey).value_or(0)});
}

void FunnelTracker::noteCardShown(CardKind card) {
    counters_.noteCardShown(card);
    once(AnalyticsEvent::RecommendationShown{card});
}

void FunnelTracker::noteQuit() {
    counters_.noteQuit();
    once(AnalyticsEvent::QuitPerformed{});
}

void FunnelTracker::noteStatsWindowOpened() {
    counters_.noteStatsWindowOpened();
    once(AnalyticsEvent::StatsWindowOpened{});
}

// Logged on every call; it has no sent flag.
void FunnelTracker::noteReceipt(std::int64_t promisedMinutes, std::int64_t measuredMinutes, ReceiptOutcome outcome) {
    service_.log(AnalyticsEvent::ReceiptShown{promisedMinutes, measuredMinutes, outcome});
}

void FunnelTracker::noteNoBattery(NoBatteryReason reason) { once(AnalyticsEvent::NoBattery{reason}); }

void FunnelTracker::noteSoCCountersMissing(CountersMissingReason reason) {
    once(AnalyticsEvent::SoCCountersMissing{reason});
}

// These notes only count; they send no event.
void FunnelTracker::notePopoverOpened() { counters_.notePopoverOpened(); }
void FunnelTracker::noteNightOpened() { counters_.noteNightOpened(); }
void FunnelTracker::noteNotificationShown(BannerKind kind) { counters_.noteNotificationShown(kind); }
void FunnelTracker::noteNotificationTapped(BannerKind kind) { counters_.noteNotificationTapped(kind); }
void FunnelTracker::noteBatteryDay(Instant now) { counters_.noteBatteryDay(now); }

void FunnelTracker::send(const WeekPulse& pulse) { service_.log(pulse); }

std::optional<Instant> FunnelTracker::installedAt() const { return defaults_.getInstant(firstLaunchAtKey); }

} // namespace vantorel
