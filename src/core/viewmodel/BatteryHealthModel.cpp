/*
 * Reads the battery biography and the monthly health samples on the processing queue and publishes
 * them on the main thread through observables. Each queued step captures only a weak pointer to
 * `life_`, so a step that runs after the model is destroyed returns without touching it. Recording
 * a sample clamps it against the newest stored sample with a different id, saves it, then reloads
 * the last `historyMonths` samples. The displayed health applies the same clamp against the
 * in-memory history.
 */
#include "core/viewmodel/BatteryHealthModel.h"

#include "core/analysis/BatteryWear.h"
#include "core/store/AppDatabase.h"

namespace vantorel {
namespace {

// The newest stored sample of another month than `sample`'s; the list is
// oldest first.
std::optional<BatteryHealthSample> previousMonth(const std::vector<BatteryHealthSample>& history,
                                                 const BatteryHealthSample& sample) {
    // Walks from newest to oldest and skips entries with the sample's id; with stored ids [A, B,
    // C] and a sample of id C, B is returned.
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (it->id != sample.id) return *it;
    return std::nullopt;
}

} // namespace

BatteryHealthModel::BatteryHealthModel(AppDatabase& appDatabase, Executor& processingQueue, Executor& mainExecutor,
                                       ReadBiography readBiography, LatestBattery latestBattery, Now now)
    : appDatabase_(appDatabase), queue_(processingQueue), main_(mainExecutor),
      readBiography_(std::move(readBiography)), latestBattery_(std::move(latestBattery)), now_(std::move(now)) {}

void BatteryHealthModel::primeBiography() {
    std::weak_ptr<int> life = life_;
    queue_.post([this, life, main = &main_, read = readBiography_] {
        if (life.expired()) return;
        // A missing reader yields the empty biography, so the main thread always receives a value.
        auto biography = read ? read() : BatteryBiography::empty();
        main->post([this, life, biography = std::move(biography)]() mutable {
            // The expiry is checked again on the main thread, because the model may be gone by the
            // time this step runs.
            if (!life.expired()) biography_.set(std::move(biography));
        });
    });
}

void BatteryHealthModel::recordHealthSample() {
    // The sample is built from the biography already published on the main thread; a nullopt
    // `reread` tells record not to read it again.
    record(std::nullopt, BatteryHealthSample::from(biography_.get(), now_()));
}

// The empty biography only signals that a fresh read is wanted; it is replaced on the queue before
// any use.
void BatteryHealthModel::windowOpened() { record(BatteryBiography::empty(), std::nullopt); }

// With `reread`, the biography is read on the queue first and the sample
// built from it; otherwise `sample` was built on the main thread.
void BatteryHealthModel::record(std::optional<BatteryBiography> reread, std::optional<BatteryHealthSample> sample) {
    std::weak_ptr<int> life = life_;
    // The time is taken on the calling thread, so the sample is stamped with the moment of the
    // call, not of the queue run.
    const Instant now = now_();
    queue_.post([this, life, db = &appDatabase_, main = &main_, read = readBiography_, now, reread, sample]() mutable {
        if (life.expired()) return;
        if (reread) {
            reread = read ? read() : BatteryBiography::empty();
            sample = BatteryHealthSample::from(*reread, now);
        }
        if (sample) {
            // The history is read before the save, so the clamp compares against what was stored
            // earlier, never against the new sample.
            const auto stored = db->healthSamples(historyMonths);
            auto write = db->save(BatteryWear::clamped(*sample, previousMonth(stored, *sample)));
            (void)write; // a failed write is logged by the store; the history below shows what is stored
        }
        // Reloaded after the write, so the published history holds the new sample when the save
        // succeeded.
        auto history = db->healthSamples(historyMonths);
        main->post([this, life, reread = std::move(reread), history = std::move(history)]() mutable {
            if (life.expired()) return;
            // After a reread, the biography and the history are published together in one
            // main-thread step.
            if (reread) biography_.set(std::move(*reread));
            healthHistory_.set(std::move(history));
        });
    });
}

std::optional<double> BatteryHealthModel::displayedHealthPercent() const {
    // Rebuilt from the published biography at the current time; no sample means no displayed
    // health.
    const auto sample = BatteryHealthSample::from(biography_.get(), now_());
    if (!sample) return std::nullopt;
    return BatteryWear::displayedPercent(*sample, previousMonth(healthHistory_.get(), *sample));
}

BatteryBiography BatteryHealthModel::displayedBiography() const {
    auto shown = biography_.get();
    // Without a displayed figure, the biography keeps its own health.
    if (const auto health = displayedHealthPercent()) shown.healthPercent = health;
    return shown;
}

std::optional<double> BatteryHealthModel::currentTemperature() const {
    const auto latest = latestBattery_ ? latestBattery_() : std::nullopt;
    // No live sample, or one without health data, gives no temperature.
    if (!latest || !latest->snapshot.health) return std::nullopt;
    return latest->snapshot.health->temperatureCelsius;
}

std::optional<double> BatteryHealthModel::packEnergyWh() const {
    const auto latest = latestBattery_ ? latestBattery_() : std::nullopt;
    // The `> 0` test also rejects a NaN charge and avoids dividing by zero; 40 Wh remaining at 80
    // % gives 50 Wh.
    if (!latest || !latest->snapshot.remainingWh || !(latest->snapshot.chargePercent > 0)) return std::nullopt;
    return *latest->snapshot.remainingWh / latest->snapshot.chargePercent * 100;
}

} // namespace vantorel
