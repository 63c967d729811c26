#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/Recommendation.h"
#include "core/analysis/PopoverFact.h"
#include "core/analysis/SessionGap.h"
#include "core/design/DSRecCard.h"
#include "core/domain/SessionSummary.h"
#include "core/sensors/WirelessDevice.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// What the battery screen's recommendation card shows for each case of a
// recommendation: caption, title, icon, sub line, the figure at the title's
// end, the buttons and the promise line. The card widget only lays this out
// and wires the buttons to the host's actions.
struct RecommendationCardContent {
    // What the host passes besides the recommendation. An action the host
    // does not offer hides its button.
    struct Inputs {
        std::optional<double> tteMinutes{};
        std::optional<double> machineWatts{};
        std::optional<SessionSummary> previousSession{};
        bool canOpenSession = false;
        bool canOpenNight = false;
        bool canOpenFact = false;
        std::optional<std::string> factLabel{};
        std::optional<std::string> measuringLabel{};
        std::optional<std::string> measuringDetail{};
        Instant now{};
    };

    enum class Action { quit, openDetail, openNight, openFact, openSession };
    enum class Look { compact, inlineLink, inlineAccent };
    struct Button {
        Action action = Action::quit;
        std::string title{};
        Look look = Look::compact;
        bool operator==(const Button&) const = default;
    };
    struct Value {
        std::string value{};
        std::optional<std::string> unit{};
        bool operator==(const Value&) const = default;
    };
    // "If you quit it: 1 hr → 1 hr, 3 min", with its info dot.
    struct Promise {
        std::string lead{};
        double currentMinutes = 0;
        double stretch = 0;
        std::string info{};
        bool operator==(const Promise&) const = default;
    };
    struct SleptContent {
        std::string title{};
        std::string sub{};
        std::string value{};
        std::optional<std::string> unit{};
        bool operator==(const SleptContent&) const = default;
    };

    DSRecCard card{};
    std::optional<Value> value{};
    std::vector<Button> actions{};
    std::optional<Promise> footer{};
    // What the buttons act on.
    std::string groupID{};
    std::optional<SessionGap> night{};
    std::optional<PopoverFact::Destination> factDestination{};
    std::optional<std::string> sessionID{};

    static RecommendationCardContent make(const Recommendation& recommendation, const Inputs& inputs,
                                          const LocaleContext& context = LocaleContext::current());

    // "Without it the computer uses … less": only while the application draws
    // less than the whole machine.
    static std::optional<std::string> mechanismText(double watts, std::optional<double> machineWatts,
                                                    const LocaleContext& context = LocaleContext::current());
    // Devices that can share over Wi-Fi first, then input devices, then the rest.
    static std::string deviceSub(WirelessDevice::Kind kind);
    static SleptContent sleptContent(const SessionGap& gap, std::optional<double> measured,
                                     std::optional<std::int64_t> wakeCount,
                                     const LocaleContext& context = LocaleContext::current());
    // The promise line, only when it gains enough to be worth showing.
    static std::optional<Promise> stretchLine(std::optional<double> tteMinutes, double low, std::string lead);

    bool operator==(const RecommendationCardContent&) const = default;
};

} // namespace vantorel
