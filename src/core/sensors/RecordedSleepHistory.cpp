/*
 * Rebuilds sleep episodes from the boundary samples this program stored. instead() logs its reason
 * once per object, then defers to episodes(). episodes() calls the sample source and hands the
 * list to the static episodes(), which does the conversion.
 */
#include "core/sensors/RecordedSleepHistory.h"

#include <algorithm>
#include <cmath>

#include "core/support/Log.h"

namespace vantorel {

RecordedSleepHistory::RecordedSleepHistory(Samples samples) : samples_(std::move(samples)) {}

std::vector<SleepEpisode> RecordedSleepHistory::instead(std::string_view why) {
    // exchange returns the old value, so exactly one caller sees false and logs, even when several
    // threads race.
    if (!explained_.exchange(true)) {
        logger("PowerLog")->error("{}; the sleep history comes from the sleeps and wakes this program recorded", why);
    }
    return episodes();
}

std::vector<SleepEpisode> RecordedSleepHistory::episodes() const {
    // An empty sample source gives no episodes instead of throwing bad_function_call.
    if (!samples_) return {};
    return episodes(samples_());
}

std::vector<SleepEpisode> RecordedSleepHistory::episodes(std::vector<SleepBoundarySample> samples) {
    // Later samples of a wake series describe the same wake.
    std::erase_if(samples, [](const SleepBoundarySample& s) {
        // Keeps asleep samples and the awake sample with no or zero seconds since wake, the 0 s
        // reading. The 60, 300 and 900 s readings of the same wake are dropped.
        return s.kind == SleepBoundarySample::Kind::awake && s.sinceWakeSeconds && *s.sinceWakeSeconds > 0;
    });
    // Stable, so samples with equal timestamps keep their stored order.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto& a, const auto& b) { return a.measuredAt < b.measuredAt; });
    std::vector<SleepEpisode> out;
    out.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        const bool asleep = s.kind == SleepBoundarySample::Kind::asleep;
        std::optional<double> seconds;
        // Example: asleep at t=100.0 and awake at t=1900.4 gives a sleep of 1800 s. Two samples of
        // the same kind in a row leave the first without a duration, and so does the last sample.
        if (i + 1 < samples.size() && samples[i + 1].kind != s.kind)
            seconds = std::round(samples[i + 1].measuredAt.secondsSince(s.measuredAt));
        std::optional<std::int64_t> charge;
        // NaN or out-of-range charge is left out. 57.5 becomes 58, because llround rounds halves
        // away from zero.
        if (std::isfinite(s.chargePercent) && s.chargePercent >= 0 && s.chargePercent <= 100)
            charge = static_cast<std::int64_t>(std::llround(s.chargePercent));
        out.push_back(SleepEpisode::make(s.measuredAt, asleep ? SleepEpisode::Kind::sleep : SleepEpisode::Kind::wake,
                                         seconds, charge, s.onBattery, SleepEpisode::WakeReason::other, std::nullopt));
    }
    return out;
}

} // namespace vantorel
