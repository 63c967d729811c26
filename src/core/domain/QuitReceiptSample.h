#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/EnergyWindow.h"
#include "core/support/Instant.h"

namespace vantorel {

// One application exit whose effect on the drain was measured.
struct QuitReceiptSample {
    static constexpr std::string_view table = "quitReceiptSample";

    std::string id{};                          // makeID(exitAt, key)
    Instant exitAt{};
    std::string appName{};
    std::optional<std::string> bundleID{};
    std::string trigger{};                     // "manual" or "natural"
    std::optional<Instant> sessionStartedAt{};
    std::optional<double> promisedMinutes{};
    std::optional<double> promisedWatts{};
    std::optional<Instant> promiseAt{};
    bool promiseWasShown = false;
    std::optional<double> promisedMinutesLow{};
    std::optional<double> promisedMinutesHigh{};
    std::optional<double> promisedWattsLow{};
    std::optional<double> promisedWattsHigh{};
    std::int64_t promiseSampleCount = 0;
    std::optional<Instant> promiseFirstAt{};
    double preWatts = 0;
    std::optional<double> postWatts{};
    std::optional<double> remainingWh{};
    bool disturbed = false;
    bool overlapped = false;
    std::string outcome{};                     // "measured", "inconclusive" or "relaunched"
    std::optional<double> preManagedWatts{};
    std::optional<double> postManagedWatts{};
    std::int64_t preWindowCount = 0;
    std::int64_t postWindowCount = 0;
    std::optional<Instant> managedFilledAt{};

    // System-on-chip watts of the windows on either side of an exit.
    struct ManagedProbe {
        double preManagedWatts = 0;
        double postManagedWatts = 0;
        std::int64_t preWindowCount = 0;
        std::int64_t postWindowCount = 0;
        bool operator==(const ManagedProbe&) const = default;
    };

    // Identifier of the exit second, "|", and the writer's key.
    static std::string makeID(Instant exitAt, std::string_view key) { return exitAt.identifier() + "|" + std::string(key); }

    // Battery minutes won by the exit; negative when the drain rose.
    std::optional<double> measuredMinutes() const;
    // preWatts − postWatts; positive when the drain fell.
    std::optional<double> deltaWatts() const {
        if (!postWatts) return std::nullopt;
        return preWatts - *postWatts;
    }

    // Mean system-on-chip watts of the qualifying windows within `span`
    // seconds before and after the exit; none unless both sides have one.
    static std::optional<ManagedProbe> managedAroundExit(Instant exit, std::optional<Instant> sessionStartedAt,
                                                         const std::vector<EnergyWindow>& windows, double span);

    bool operator==(const QuitReceiptSample&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("exitAt", r.exitAt);
        v("appName", r.appName);
        v("bundleID", r.bundleID);
        v("trigger", r.trigger);
        v("sessionStartedAt", r.sessionStartedAt);
        v("promisedMinutes", r.promisedMinutes);
        v("promisedWatts", r.promisedWatts);
        v("promiseAt", r.promiseAt);
        v("promiseWasShown", r.promiseWasShown);
        v("promisedMinutesLow", r.promisedMinutesLow);
        v("promisedMinutesHigh", r.promisedMinutesHigh);
        v("promisedWattsLow", r.promisedWattsLow);
        v("promisedWattsHigh", r.promisedWattsHigh);
        v("promiseSampleCount", r.promiseSampleCount);
        v("promiseFirstAt", r.promiseFirstAt);
        v("preWatts", r.preWatts);
        v("postWatts", r.postWatts);
        v("remainingWh", r.remainingWh);
        v("disturbed", r.disturbed);
        v("overlapped", r.overlapped);
        v("outcome", r.outcome);
        v("preManagedWatts", r.preManagedWatts);
        v("postManagedWatts", r.postManagedWatts);
        v("preWindowCount", r.preWindowCount);
        v("postWindowCount", r.postWindowCount);
        v("managedFilledAt", r.managedFilledAt);
    }
};

} // namespace vantorel
