/*
 * Turns each payload alternative into its wire form. rawParameters visits the variant for its
 * unprefixed keys, parameters adds the area prefix, name is derived from the kind, and floatValue
 * picks the one number an event carries, if any.
 */
#include "core/analytics/AnalyticsEvent.h"

namespace vantorel {
namespace {

// Lets several lambdas act as one visitor for std::visit, each lambda handling its own payload
// type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

using Parameters = std::map<std::string, std::string>;

Parameters rawParameters(const AnalyticsEvent::Payload& payload) {
    return std::visit(
        Overloaded{
            [](const AnalyticsEvent::FirstMeasurement& e) { return Parameters{{"minutesToFirst", std::to_string(e.minutes)}}; },
            [](const AnalyticsEvent::RecommendationShown& e) { return Parameters{{"card", std::string(rawValue(e.card))}}; },
            [](const AnalyticsEvent::ReceiptShown& e) {
                return Parameters{{"promisedMinutes", std::to_string(e.promisedMinutes)},
                                  {"measuredMinutes", std::to_string(e.measuredMinutes)},
                                  {"outcome", std::string(rawValue(e.outcome))}};
            },
            [](const AnalyticsEvent::NoBattery& e) { return Parameters{{"reason", std::string(rawValue(e.reason))}}; },
            [](const AnalyticsEvent::SoCCountersMissing& e) {
                return Parameters{{"reason", std::string(rawValue(e.reason))}};
            },
            [](const WeekPulse& pulse) { return pulse.parameters(); },
            [](const auto&) { return Parameters{}; },
        },
        payload);
}

} // namespace

std::string_view AnalyticsEvent::rawValue(Kind kind) {
    switch (kind) {
    case Kind::firstLaunch: return "firstLaunch";
    case Kind::firstMeasurement: return "firstMeasurement";
    case Kind::recommendationShown: return "recommendationShown";
    case Kind::quitPerformed: return "quitPerformed";
    case Kind::receiptShown: return "receiptShown";
    case Kind::statsWindowOpened: return "statsWindowOpened";
    case Kind::noBattery: return "noBattery";
    case Kind::socCountersMissing: return "socCountersMissing";
    case Kind::weekPulse: return "weekPulse";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string AnalyticsEvent::name() const {
    if (kind() == Kind::weekPulse) return "Pulse.week";
    // Example: Kind::receiptShown gives "Funnel.receiptShown".
    return "Funnel." + std::string(rawValue(kind()));
}

std::map<std::string, std::string> AnalyticsEvent::parameters() const {
    // The area follows the event's kind, never the key.
    const std::string area = kind() == Kind::weekPulse ? "Pulse." : "Funnel.";
    std::map<std::string, std::string> out;
    // Example: a receipt event's "outcome" key becomes "Funnel.outcome".
    for (auto& [key, value] : rawParameters(payload_)) out.emplace(area + key, value);
    return out;
}

std::optional<double> AnalyticsEvent::floatValue() const {
    return std::visit(
        Overloaded{
            [](const FirstMeasurement& e) -> std::optional<double> { return static_cast<double>(e.minutes); },
            [](const ReceiptShown& e) -> std::optional<double> {
                // Measured minus promised: 45 measured against 60 promised gives -15, so a
                // negative number means less time than promised.
                return static_cast<double>(e.measuredMinutes - e.promisedMinutes);
            },
            [](const WeekPulse& pulse) -> std::optional<double> { return pulse.savedMinutes; },
            [](const auto&) -> std::optional<double> { return std::nullopt; },
        },
        payload_);
}

} // namespace vantorel
