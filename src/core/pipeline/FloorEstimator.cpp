/*
 * Learns an idle floor of battery watts for each display key. record takes the maximum of the last
 * three readings for one key and folds it into a per-minute low, keeping 720 minutes. updateAnchor
 * then moves that key's anchor, and save writes all anchors to the preferences store. estimate
 * only reads anchors. The constructor restores anchors that are younger than 14 days and not
 * stamped in the future.
 */
#include "core/pipeline/FloorEstimator.h"

#include <algorithm>
#include <cmath>

#include "core/support/Log.h"

namespace vantorel {

FloorEstimator::FloorEstimator(Preferences& defaults, Instant now) : defaults_(defaults) { restore(now); }

std::optional<FloorEstimator::Anchor> FloorEstimator::anchor(const std::string& key) const {
    auto it = anchors_.find(key);
    if (it == anchors_.end()) return std::nullopt;
    return it->second;
}

void FloorEstimator::record(double watts, Instant at, const std::string& key, bool isDisplayOn) {
    // Readings below 3 W, non-finite readings, and readings taken with the display off are
    // ignored.
    if (!(watts >= minimumReading) || !std::isfinite(watts) || !isDisplayOn) return;
    // A change of display key restarts the three-reading window, so readings from two keys never
    // mix.
    if (!recentKey_ || *recentKey_ != key) {
        recent_.clear();
        recentKey_ = key;
    }
    recent_.push_back(watts);
    if (recent_.size() > 3) recent_.erase(recent_.begin());
    if (recent_.size() != 3) return;
    // The maximum of three readings means a single low dip cannot lower the floor; it takes three
    // low readings in a row.
    const double w = *std::max_element(recent_.begin(), recent_.end());
    // Whole minutes since 1970, cut towards 0.
    const std::int64_t minute = at.millis() / 60'000;
    auto& list = minutes_[key];
    // Within one minute the lowest smoothed value is kept.
    if (!list.empty() && list.back().minute == minute)
        list.back().watts = std::min(w, list.back().watts);
    else
        list.push_back({minute, w});
    std::erase_if(list, [&](const MinuteLow& m) { return m.minute < minute - keptMinutes; });
    updateAnchor(key, at);
    save();
}

void FloorEstimator::updateAnchor(const std::string& key, Instant at) {
    auto it = minutes_.find(key);
    if (it == minutes_.end() || it->second.empty()) return;
    std::vector<double> values;
    values.reserve(it->second.size());
    for (const auto& m : it->second) values.push_back(m.watts);
    std::sort(values.begin(), values.end());
    // With fewer than 10 minutes the lowest value is the candidate. From 10 minutes on, the
    // candidate is the value at index (size − 1) × 0.2; for example, 11 values give index 2, the
    // third-lowest.
    const double candidate =
        values.size() < 10 ? values[0] : values[static_cast<std::size_t>(static_cast<double>(values.size() - 1) * 0.2)];

    // A key without an anchor starts at the 7.5 W prior and is not yet learned.
    Anchor a = anchors_.count(key) ? anchors_[key] : Anchor{priorWatts, at, false};
    double w;
    // A candidate above the anchor raises it by at most 0.05 W per minute since the last update;
    // for example, 20 minutes raise 5.0 W to 6.0 W. A lower or equal candidate is taken at once
    // and marks the anchor learned.
    if (a.watts < candidate) {
        const double m = std::max(0.0, at.secondsSince(a.updatedAt) / 60.0);
        w = std::min(a.watts + risePerMinute * m, priorWatts);
    } else {
        w = candidate;
        a.everLearned = true;
    }
    // Either way the result is clamped into 4.5..7.5 W.
    w = std::max(w, lowerWatts);
    w = std::min(w, priorWatts);
    a.watts = w;
    a.updatedAt = at;
    anchors_[key] = a;
}

FloorEstimator::Estimate FloorEstimator::estimate(double watts, const std::string& key, bool isUnfamiliar) const {
    auto it = anchors_.find(key);
    const Anchor* a = it == anchors_.end() ? nullptr : &it->second;
    const Confidence confidence =
        isUnfamiliar && (a == nullptr || !a->everLearned) ? Confidence::low : Confidence::normal;
    const double floor = a ? a->watts : priorWatts;
    // When 90% of the sample lies below the floor, the estimate becomes 0.9 × watts; for example,
    // 6 W against a 7.5 W floor gives 5.4 W.
    if (railFactor * watts < floor) return {railFactor * watts, Source::rail, confidence};
    // A learned anchor at the prior is reported as relaxing; one below the prior is reported as
    // anchor.
    if (a && a->everLearned) return {floor, floor < priorWatts ? Source::anchor : Source::relaxing, confidence};
    return {floor, Source::prior, confidence};
}

void FloorEstimator::save() const {
    Json all = Json::object();
    for (const auto& [key, a] : anchors_) {
        // A non-finite value would be stored as null and lose the anchor on the next read.
        if (!std::isfinite(a.watts)) continue;
        all[key] = Json{{"w", a.watts}, {"t", a.updatedAt.seconds()}, {"l", a.everLearned ? 1 : 0}};
    }
    defaults_.setJson(defaultsKey, all);
}

void FloorEstimator::restore(Instant now) {
    const auto stored = defaults_.getJson(defaultsKey);
    if (!stored) return;
    for (const auto& [key, value] : stored->items()) {
        if (!value.is_object()) continue;
        const auto w = jsonAs<double>(value.value("w", Json()));
        const auto t = jsonAs<double>(value.value("t", Json()));
        if (!w || !t || !std::isfinite(*w) || !std::isfinite(*t)) continue;
        const double age = now.seconds() - *t;
        // An anchor from the future cannot be trusted: its rise would be measured from a time not yet reached.
        if (!(*w > 0) || !(age < anchorLifetime) || age < 0) continue;
        const auto l = jsonAs<double>(value.value("l", Json()));
        // Only a stored l of exactly 1 restores as learned; a missing l or any other value
        // restores as not learned.
        anchors_[key] = Anchor{*w, Instant::fromSeconds(*t), l && *l == 1};
    }
}

} // namespace vantorel
