/*
 * Wraps a variant that holds one payload struct per event kind. The kind is read from the
 * variant's index, so the Kind enumerators and the Payload alternatives must stay in the same
 * order. Adding an event means adding both, at matching positions.
 */
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/analytics/CardKind.h"
#include "core/analytics/CountersMissingReason.h"
#include "core/analytics/NoBatteryReason.h"
#include "core/analytics/ReceiptOutcome.h"
#include "core/analytics/WeekPulse.h"

namespace vantorel {

// Everything the product ever sends, with its wire form: a name, text
// parameters under the area prefix, and an optional number.
class AnalyticsEvent {
public:
    // The order matters, because kind() casts payload_.index() straight to this enum.
    enum class Kind {
        firstLaunch,
        firstMeasurement,
        recommendationShown,
        quitPerformed,
        receiptShown,
        statsWindowOpened,
        noBattery,
        socCountersMissing,
        weekPulse
    };

    struct FirstLaunch {};
    // Whole minutes, also sent as the event's number.
    struct FirstMeasurement { std::int64_t minutes = 0; };
    struct RecommendationShown { CardKind card = CardKind::quitApp; };
    struct QuitPerformed {};
    struct ReceiptShown {
        // Both values are in minutes; the event's number is measured minus promised.
        std::int64_t promisedMinutes = 0;
        std::int64_t measuredMinutes = 0;
        ReceiptOutcome outcome = ReceiptOutcome::measured;
    };
    struct StatsWindowOpened {};
    struct NoBattery { NoBatteryReason reason = NoBatteryReason::desktop; };
    struct SoCCountersMissing { CountersMissingReason reason = CountersMissingReason::library; };
    using Payload = std::variant<FirstLaunch, FirstMeasurement, RecommendationShown, QuitPerformed, ReceiptShown,
                                 StatsWindowOpened, NoBattery, SoCCountersMissing, WeekPulse>;

    // Built straight from a payload: AnalyticsEvent{AnalyticsEvent::QuitPerformed{}}.
    template <class T>
        requires std::constructible_from<Payload, T&&>
    AnalyticsEvent(T&& payload) : payload_(std::forward<T>(payload)) {} // NOLINT(google-explicit-constructor)

    // Example: a ReceiptShown payload sits at index 4, which casts to Kind::receiptShown.
    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    const Payload& payload() const { return payload_; }

    // "Pulse.week", or "Funnel." and the kind's raw value.
    std::string name() const;
    // Every key carries the "Pulse." or "Funnel." prefix of the event's area.
    std::map<std::string, std::string> parameters() const;
    // Can be set only for first measurement, receipt and week pulse events.
    std::optional<double> floatValue() const;

    static std::string_view rawValue(Kind kind);

private:
    Payload payload_;
};

} // namespace vantorel
