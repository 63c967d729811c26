#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "core/analytics/AnalyticsServiceProtocol.h"
#include "core/analytics/BannerKind.h"
#include "core/analytics/CardKind.h"
#include "core/analytics/CountersMissingReason.h"
#include "core/analytics/NoBatteryReason.h"
#include "core/analytics/ReceiptOutcome.h"
#include "core/analytics/UsageCounters.h"
#include "core/pipeline/FunnelTrackerProtocol.h"
#include "core/support/Clock.h"
#include "core/support/Preferences.h"

namespace vantorel {

// The one place where the product's events are noted: once-per-install
// funnel events, events sent every time, and the week's counters. Callable
// from any thread; its state lives in the preferences.
class FunnelTracker final : public FunnelTrackerProtocol {
public:
    static constexpr const char* firstLaunchAtKey = "vantorel.funnel.firstLaunchAt";
    static constexpr const char* firstMeasurementAtKey = "vantorel.funnel.firstMeasurementAt";
    static constexpr const char* firstMeasurementMinutesKey = "vantorel.funnel.firstMeasurementMinutes";
    static constexpr const char* sentKeyPrefix = "vantorel.funnel.sent.";

    // `clock` stamps the install instant.
    FunnelTracker(AnalyticsServiceProtocol& service, UsageCounters& counters, Preferences& defaults,
                  const Clock& clock = SystemClock::shared());

    void noteLaunch(bool hasBattery);
    void noteFirstMeasurement(Instant now) override;
    void noteCardShown(CardKind card);
    void noteQuit();
    void noteStatsWindowOpened();
    void noteReceipt(std::int64_t promisedMinutes, std::int64_t measuredMinutes, ReceiptOutcome outcome);
    void noteNoBattery(NoBatteryReason reason);
    void noteSoCCountersMissing(CountersMissingReason reason);
    void notePopoverOpened();
    void noteNightOpened();
    void noteNotificationShown(BannerKind kind);
    void noteNotificationTapped(BannerKind kind);
    void noteBatteryDay(Instant now) override;
    void send(const WeekPulse& pulse);

    // The install instant; nothing when absent or not an instant.
    std::optional<Instant> installedAt() const;

    static std::string sentKey(AnalyticsEvent::Kind kind);

private:
    // Sends the event once per install, and only while recording.
    void once(const AnalyticsEvent& event);

    AnalyticsServiceProtocol& service_;
    UsageCounters& counters_;
    Preferences& defaults_;
    const Clock& clock_;
    // Two notes of one kind on two threads must not both send.
    std::mutex onceLock_;
};

} // namespace vantorel
