/*
 * Holds one FloorRegression per configuration key behind a mutex. record turns a usable completed
 * window into a point of chip watts, pack watts and display fraction, and recordPoint adds that
 * point. Saves happen at most once per 300 s of the given clock. save copies the map under the
 * lock and writes it as JSON bytes after releasing the lock. restore, run from the constructor,
 * reads the bytes back.
 */
#include "core/pipeline/FloorRegressionStore.h"

#include <algorithm>

#include "core/pipeline/EnergyWindowShares.h"
#include "core/support/Log.h"

namespace vantorel {

// state_ is declared before defaults_, so restore runs first and takes the store as a parameter.
FloorRegressionStore::FloorRegressionStore(Preferences& defaults) : state_(restore(defaults)), defaults_(defaults) {}

void FloorRegressionStore::record(const EnergyWindow& window, const std::string& configuration, Duration now) {
    if (!EnergyWindowShares::isUsableForFloorRegression(window)) return;
    recordPoint(EnergyWindowShares::socWatts(window), window.avgWatts, window.displayOnFraction, configuration, now);
}

void FloorRegressionStore::recordPoint(double socWatts, double packWatts, double displayOnFraction,
                                       const std::string& configuration, Duration now) {
    {
        std::lock_guard lock(mutex_);
        auto& r = state_[configuration];
        // The point is added to a copy, so a sum that overflows leaves the stored regression
        // unchanged.
        FloorRegression next = r;
        next.add(socWatts, packWatts, displayOnFraction);
        // Sums that overflowed to infinity would be stored as null and lose every configuration.
        if (next.isFinite()) r = next;
    }
    // The first point always saves. Later points save only once 300 s have passed since the last
    // save.
    if (lastSavedAt_ && toSeconds(now - *lastSavedAt_) < saveInterval) return;
    lastSavedAt_ = now;
    save();
}

std::optional<FloorRegression::Fit> FloorRegressionStore::fit(const std::string& configuration) const {
    std::lock_guard lock(mutex_);
    auto it = state_.find(configuration);
    if (it == state_.end()) return std::nullopt;
    return it->second.fit();
}

std::optional<FloorRegression::Fit::Bounds> FloorRegressionStore::floorBounds(const std::string& configuration) const {
    auto f = fit(configuration);
    if (!f) return std::nullopt;
    return f->floorBoundsIfTrustworthy();
}

std::vector<FloorRegressionStore::Configuration> FloorRegressionStore::configurations() const {
    std::vector<Configuration> out;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, r] : state_) out.push_back({key, r.count, r.fit()});
    }
    // Configurations with the most points come first, and the stable sort keeps key order among
    // equal counts.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    return out;
}

void FloorRegressionStore::save() {
    std::map<std::string, FloorRegression> copy;
    {
        std::lock_guard lock(mutex_);
        // Copying under the lock lets the encoding and the store write run without holding it.
        copy = state_;
    }
    Json all = Json::object();
    for (const auto& [key, r] : copy) {
        if (!r.isFinite()) continue; // never written as null
        all[key] = encode(r);
    }
    const std::string text = all.dump();
    defaults_.setBytes(defaultsKey, Bytes(text.begin(), text.end()));
}

std::map<std::string, FloorRegression> FloorRegressionStore::restore(const Preferences& defaults) {
    std::map<std::string, FloorRegression> out;
    const auto data = defaults.getBytes(defaultsKey);
    if (!data) return out;
    const auto j = parseJson(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    // Data that is unparseable or not an object restores nothing.
    if (!j || !j->is_object()) return {};
    try {
        for (const auto& [key, value] : j->items()) {
            auto r = decodeFloorRegression(value);
            if (!r.isFinite()) continue;
            out.emplace(key, r);
        }
    } catch (const DecodeError& e) {
        logger("FloorRegressionStore")->warn("stored floor regressions dropped: {}", e.what());
        return {};
    }
    return out;
}

} // namespace vantorel
