/*
 * Builds StatsSnapshot values from the content view model and the live sample and hands them to
 * deliver. The constructor subscribes to every observable that read() takes, then delivers a first
 * snapshot at once. Each notification calls changed(), which posts one rebuild to the main
 * executor and ignores further calls until that rebuild runs, so one burst yields one snapshot.
 * The weak copy of alive_ in each posted task stops rebuilds after the host is destroyed.
 */
#include "desktop/shell/StatsSnapshotHost.h"

#include <set>

#include "core/pipeline/LiveSampleService.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/NightsModel.h"
#include "core/viewmodel/StatsModel.h"

namespace vantorel {

StatsSnapshotHost::StatsSnapshotHost(ContentViewModel& model, LiveSampleService& liveSample, Executor& main,
                                     const Clock& clock, Deliver deliver)
    : model_(model), liveSample_(liveSample), main_(main), clock_(clock), deliver_(std::move(deliver)) {
    // The generic lambda ignores the value, so one callback fits observables of any type.
    auto again = [this](const auto&) { changed(); };
    // Exactly what read() takes from the model; the live sample's age only
    // matters when something else changes, so its time is no trigger.
    subscriptions_.push_back(model_.header().subscribe(again));
    subscriptions_.push_back(model_.consumption().subscribe(again));
    subscriptions_.push_back(model_.now().subscribe(again));
    subscriptions_.push_back(model_.charging().subscribe(again));
    subscriptions_.push_back(model_.stats().statsConsumption().subscribe(again));
    subscriptions_.push_back(model_.stats().bucketConsumption().subscribe(again));
    subscriptions_.push_back(model_.journal().sessions().subscribe(again));
    subscriptions_.push_back(model_.journal().sessionsSince().subscribe(again));
    subscriptions_.push_back(model_.journal().chargeSummaries().subscribe(again));
    subscriptions_.push_back(model_.nights().sleepEpisodes().subscribe(again));
    subscriptions_.push_back(liveSample_.observeLiveShares(again));
    subscriptions_.push_back(liveSample_.observeBreakdown(again));
    subscriptions_.push_back(model_.stats().statsBuckets().subscribe(again));
    subscriptions_.push_back(model_.observeQuitFlow([this] { changed(); }));
    // The first snapshot is delivered synchronously, so deliver must be usable during
    // construction; an empty deliver gets nothing.
    if (deliver_) deliver_(read(model_, liveSample_, clock_.now()));
}

StatsSnapshot StatsSnapshotHost::read(ContentViewModel& model, const LiveSampleService& liveSample, Instant now) {
    StatsSnapshot s;
    s.now = now;
    s.header = model.header().get();
    s.consumption = model.consumption().get();
    s.statsConsumption = model.stats().statsConsumption().get();
    s.bucketConsumption = model.stats().bucketConsumption().get();
    s.live = LiveConsumption::fresh(liveSample, now, model.liveMachineWatts());
    s.sessions = model.journal().sessions().get();
    s.sessionsSince = model.journal().sessionsSince().get();
    s.charges = model.journal().chargeSummaries().get();
    s.sleepEpisodes = model.nights().sleepEpisodes().get();
    s.runningSessionID = model.journal().runningSessionID(now);
    s.buckets = model.stats().statsBuckets().get();
    s.liveNow = ConsumptionViewModel::fromLive(liveSample.freshLiveShares(now), model.liveMachineWatts(), {});
    // Adapter power is filled only while the live sample holds a reading fresh at now; otherwise
    // it keeps its default.
    if (auto adapter = liveSample.fresh(now)) {
        // Keys excluded from the consumption view are also removed from the adapter figure;
        // std::less<> allows lookup without building a std::string.
        const std::set<std::string, std::less<>> hidden(s.consumption.excludedKeys.begin(),
                                                        s.consumption.excludedKeys.end());
        s.adapterPower = adapter->excluding(hidden);
    }
    const auto charging = model.chargingState();
    s.adapterRatingWatts = charging.adapterWatts;
    // The adapter name stays unset when the charging state carries no passport.
    if (charging.adapterPassport) s.adapterName = charging.adapterPassport->name;
    if (const auto own = model.ownBundleID()) s.ownBundleID = std::string(*own);
    s.quitFlow = model.quitFlow();
    return s;
}

void StatsSnapshotHost::changed() {
    // For example, three notifications in one turn give one post and one rebuild.
    if (pending_) return;
    pending_ = true;
    main_.post([this, alive = std::weak_ptr<bool>(alive_)] {
        // A rebuild posted before the host was destroyed does nothing.
        if (alive.expired()) return;
        rebuild();
    });
}

void StatsSnapshotHost::rebuild() {
    // Cleared before reading, so a change raised during read or deliver posts a new rebuild rather
    // than being lost.
    pending_ = false;
    if (deliver_) deliver_(read(model_, liveSample_, clock_.now()));
}

} // namespace vantorel
