/*
 * Measures the discharge an application's exit saved when the manual quit flow did not announce
 * it. An exit on battery above 2 W starts the single watch, whose timer ticks every watchInterval
 * until about settleDelay has passed; check then hands it to finishExit, which stores a "natural"
 * receipt with pre and post power, any matched promise track and an outcome. A further exit during
 * a watch only marks it overlapped. Promise tracks, expected manual exits and recent exits live in
 * memory with expiry, and a timed backfill completes the managed drop of stored receipts.
 */
#include "core/alerts/PassiveReceiptService.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "core/alerts/QuitOutcome.h"
#include "core/alerts/QuitReading.h"
#include "core/domain/PowerSource.h"
#include "core/sensors/AppLiveness.h"
#include "core/support/Log.h"

namespace vantorel {

namespace {

// In seconds: tracks and recent exits live an hour, expected manual exits three minutes; the
// backfill looks back two days, skips exits under 360 s old, probes a 360 s span and runs every
// 300 s.
constexpr double trackLifetime = 3600;
constexpr double recentExitLifetime = 3600;
constexpr double manualExitLifetime = 180;
constexpr double backfillLookBack = 172800;
constexpr double backfillMinimumAge = 360;
constexpr double backfillSpan = 360;
constexpr double backfillInterval = 300;

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

} // namespace

// The one running measurement: key is the bundle ID or else the name, the pre values are the
// exit-time readings, and disturbed sticks once any tick sees mains power.
struct PassiveReceiptService::Watch {
    std::string key;
    std::optional<std::string> bundleID;
    std::string name;
    Instant exitAt;
    double preWatts = 0;
    std::optional<double> remainingWh;
    std::optional<Instant> sessionStartedAt;
    std::optional<PromiseTrack> track;
    bool disturbed = false;
    int checksDone = 0;
    TimerHandle timer;
};

void PassiveReceiptService::PromiseTrack::fold(const ShownPromise& p) {
    last = p;
    minutesLow = std::min(minutesLow, p.minutes);
    minutesHigh = std::max(minutesHigh, p.minutes);
    wattsLow = std::min(wattsLow, p.watts);
    wattsHigh = std::max(wattsHigh, p.watts);
    ++count;
}

PassiveReceiptService::PassiveReceiptService(AppDatabase& appDatabase, LiveBatteryService& liveBatteryService,
                                             Workspace& workspace, ApplicationScopes& applications,
                                             ProcessProbe& probe, Scheduler& scheduler, Executor& main,
                                             std::optional<std::string> ownBundleID, double settleDelay,
                                             double watchInterval)
    : appDatabase_(appDatabase), liveBatteryService_(liveBatteryService), workspace_(workspace),
      applications_(applications), probe_(probe), scheduler_(scheduler), main_(main),
      ownBundleID_(std::move(ownBundleID)), settleDelay_(settleDelay), watchInterval_(watchInterval) {}

PassiveReceiptService::~PassiveReceiptService() = default;

// observer_ makes a second call return at once. Each posted task runs only while alive_ still
// exists, so tasks still queued after destruction do nothing.
void PassiveReceiptService::start() {
    if (observer_) return;
    std::weak_ptr<int> weak = alive_;
    observer_ = workspace_.onApplicationEnded([this, weak](const Workspace::Ended& ended) {
        main_.post([this, weak, ended] {
            if (weak.lock()) handleExit(ended.bundleIdentifier, ended.name, now());
        });
    });
    backfillManagedDrops(now());
    const auto interval = durationFromSeconds(backfillInterval);
    backfill_ = scheduler_.every(interval, interval, std::chrono::seconds(10), [this, weak] {
        main_.post([this, weak] {
            if (weak.lock()) backfillManagedDrops(now());
        });
    });
}

void PassiveReceiptService::handleExit(const std::optional<std::string>& bundleID, const std::string& name,
                                       Instant now) {
    if (ownBundleID_ && bundleID && equalIgnoringCase(*ownBundleID_, *bundleID)) return;
    // Every exit but the program's own is recorded before any filtering, so otherExitsHappened
    // also sees exits that get no receipt.
    recordExit(bundleID ? *bundleID : name, now);
    if (isExpectedManualExit(bundleID, now)) return;

    const auto live = liveBatteryService_.current();
    if (!live || live->powerSource != PowerSource::battery) return;
    // Smoothed power is preferred; at or below 2 W, NaN, or with neither value, no watch starts.
    const auto watts = live->smoothedWatts ? live->smoothedWatts : live->snapshot.dischargeRate;
    if (!watts || !(*watts > 2)) return;

    // While a watch runs, a second exit only marks overlap, making that watch inconclusive; a new
    // watch resets the flag.
    if (measurement_) {
        overlapped_ = true;
        return;
    }
    overlapped_ = false;

    pruneTracks(now);
    // The matched track, with any sharing its first promise, leaves tracks_ so it cannot match
    // again.
    auto found = track(bundleID, name, tracks_);
    if (found) {
        const auto first = found->first;
        std::erase_if(tracks_, [&](const PromiseTrack& t) { return t.first == first; });
    }

    auto watch = std::make_unique<Watch>();
    watch->key = bundleID ? *bundleID : name;
    watch->bundleID = bundleID;
    watch->name = name;
    watch->exitAt = now;
    watch->preWatts = *watts;
    watch->remainingWh = live->snapshot.remainingWh;
    if (const auto window = appDatabase_.lastCompletedWindow()) watch->sessionStartedAt = window->sessionStartedAt;
    watch->track = std::move(found);

    std::weak_ptr<int> weak = alive_;
    // Only compared, never dereferenced: a tick acts only while this same watch is the
    // measurement, so a late tick from a finished watch is ignored.
    const Watch* identity = watch.get();
    const auto step = durationFromSeconds(watchInterval_);
    watch->timer = scheduler_.every(step, step, Duration::zero(), [this, weak, identity] {
        main_.post([this, weak, identity] {
            if (weak.lock() && measurement_.get() == identity) check();
        });
    });
    measurement_ = std::move(watch);
}

void PassiveReceiptService::check() {
    auto& watch = *measurement_;
    if (const auto live = liveBatteryService_.current(); live && live->snapshot.isOnBattery == false)
        watch.disturbed = true;
    // At least one tick, else round(settleDelay / watchInterval): the defaults 120 / 3 give 40
    // ticks.
    const int checks = std::max(1, static_cast<int>(std::lround(settleDelay_ / watchInterval_)));
    if (++watch.checksDone < checks) return;
    // measurement_ is cleared before finishing, so the next exit can start a watch.
    watch.timer.cancel();
    auto done = std::move(measurement_);
    finishExit(*done);
}

void PassiveReceiptService::finishExit(const Watch& watch) {
    const auto reading =
        QuitReading::make(liveBatteryService_.current(), watch.disturbed, watch.preWatts, watch.remainingWh);
    const bool stillRunning =
        watch.bundleID && AppLiveness::isRunning({*watch.bundleID}, {}, applications_, probe_);
    // Relaunched under its bundle ID wins, then an overlapped watch is inconclusive, and only
    // otherwise are pre and post power evaluated; without a bundle ID it is never relaunched.
    std::string outcome;
    if (stillRunning) outcome = "relaunched";
    else if (overlapped_) outcome = "inconclusive";
    else
        outcome = std::string(QuitOutcome::evaluate(reading.isOnBattery, watch.preWatts, reading.postWatts,
                                                    reading.remainingWh, false)
                                  .text());

    QuitReceiptSample r;
    r.id = QuitReceiptSample::makeID(watch.exitAt, watch.key);
    r.exitAt = watch.exitAt;
    r.appName = watch.name;
    r.bundleID = watch.bundleID;
    r.trigger = "natural";
    r.sessionStartedAt = watch.sessionStartedAt;
    // Without a matched track the promise fields are not set.
    if (watch.track) {
        const auto& t = *watch.track;
        r.promisedMinutes = t.last.minutes;
        r.promisedWatts = t.last.watts;
        r.promiseAt = t.last.at;
        r.promiseWasShown = true;
        r.promisedMinutesLow = t.minutesLow;
        r.promisedMinutesHigh = t.minutesHigh;
        r.promisedWattsLow = t.wattsLow;
        r.promisedWattsHigh = t.wattsHigh;
        r.promiseSampleCount = t.count;
        r.promiseFirstAt = t.first.at;
    }
    r.preWatts = watch.preWatts;
    r.postWatts = reading.postReading;
    r.remainingWh = watch.remainingWh; // no live fallback is stored
    r.disturbed = watch.disturbed;
    r.overlapped = overlapped_;
    r.outcome = outcome;
    // A failed save is only logged; the measurement is already gone.
    if (const auto status = appDatabase_.save(r); !status)
        logger("QuitReceipts")->error("saving a quit receipt failed: {}", status.error());
}

// --- promise tracks and exits ------------------------------------------------

void PassiveReceiptService::pruneTracks(Instant now) {
    std::erase_if(tracks_, [&](const PromiseTrack& t) { return now.secondsSince(t.last.at) > trackLifetime; });
}

void PassiveReceiptService::recordExit(const std::string& key, Instant now) {
    recentExits_.push_back({key, now});
    std::erase_if(recentExits_, [&](const RecentExit& e) { return now.secondsSince(e.at) > recentExitLifetime; });
}

bool PassiveReceiptService::isExpectedManualExit(const std::optional<std::string>& bundleID, Instant now) {
    // Expired announcements go first; one whose until equals now still counts. An exit without a
    // bundle ID never matches.
    std::erase_if(manualExits_, [&](const ManualExit& e) { return e.until < now; });
    if (!bundleID) return false;
    return std::any_of(manualExits_.begin(), manualExits_.end(), [&](const ManualExit& e) {
        // Prefix-aware, so "com.a.helper" exiting matches an announced "com.a".
        return std::any_of(e.bundleIDs.begin(), e.bundleIDs.end(),
                           [&](const std::string& id) { return belongsToQuitting(*bundleID, id); });
    });
}

std::optional<PassiveReceiptService::ShownPromise>
PassiveReceiptService::promise(const std::optional<std::string>& bundleID, const std::string& name,
                               const std::vector<ShownPromise>& among) {
    // A case-insensitive bundle ID match against any of a promise's identifiers wins over an exact
    // name match; in each pass the first promise in order wins.
    if (bundleID) {
        for (const auto& p : among)
            for (const auto& id : p.bundleIDs)
                if (equalIgnoringCase(id, *bundleID)) return p;
    }
    for (const auto& p : among)
        if (p.name == name) return p;
    return std::nullopt;
}

std::optional<PassiveReceiptService::PromiseTrack>
PassiveReceiptService::track(const std::optional<std::string>& bundleID, const std::string& name,
                             const std::vector<PromiseTrack>& among) {
    // Matches on the tracks' last promises, then returns the first track whose last equals the
    // match, so equal lasts resolve to the earlier track.
    std::vector<ShownPromise> lasts;
    lasts.reserve(among.size());
    for (const auto& t : among) lasts.push_back(t.last);
    const auto found = promise(bundleID, name, lasts);
    if (!found) return std::nullopt;
    for (const auto& t : among)
        if (t.last == *found) return t;
    return std::nullopt;
}

void PassiveReceiptService::notePromises(const std::vector<ShownPromise>& promises, Instant now) {
    pruneTracks(now);
    for (const auto& p : promises) {
        // The promise's first bundle ID, or its name, is matched against each track's last
        // promise; the first matching track folds it in, otherwise a new track starts.
        const std::optional<std::string> firstID =
            p.bundleIDs.empty() ? std::nullopt : std::optional<std::string>(p.bundleIDs.front());
        const auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](const PromiseTrack& t) {
            return promise(firstID, p.name, {t.last}).has_value();
        });
        if (it != tracks_.end()) it->fold(p);
        else tracks_.emplace_back(p);
    }
}

std::optional<PassiveReceiptService::PromiseTrack>
PassiveReceiptService::takePromiseTrack(const std::vector<std::string>& bundleIDs, const std::string& name,
                                        Instant now) {
    pruneTracks(now);
    std::optional<PromiseTrack> found;
    // Each try also falls back to the name, so the name-only try matters only for an empty list.
    for (const auto& id : bundleIDs)
        if ((found = track(id, name, tracks_))) break;
    if (!found) found = track(std::nullopt, name, tracks_);
    if (!found) return std::nullopt;
    const auto first = found->first;
    std::erase_if(tracks_, [&](const PromiseTrack& t) { return t.first == first; });
    return found;
}

void PassiveReceiptService::expectManualExit(const std::vector<std::string>& bundleIDs, Instant now) {
    manualExits_.push_back({bundleIDs, now.addingSeconds(manualExitLifetime)});
}

bool PassiveReceiptService::belongsToQuitting(std::string_view key, std::string_view quitting) {
    const auto k = lower(key);
    const auto q = lower(quitting);
    // Case-insensitive equality, or the quitting ID followed by a dot and at least one more
    // character: "com.a.helper" belongs to "com.a", while "com.ab" and "com.a." do not.
    return k == q || (k.size() > q.size() + 1 && k.compare(0, q.size(), q) == 0 && k[q.size()] == '.');
}

bool PassiveReceiptService::otherExitsHappened(Instant between, Instant end,
                                               const std::vector<std::string>& excluding) const {
    return std::any_of(recentExits_.begin(), recentExits_.end(), [&](const RecentExit& e) {
        // Exits on either boundary count; any whose key belongs to an excluded ID is ignored.
        if (e.at < between || e.at > end) return false;
        return std::none_of(excluding.begin(), excluding.end(),
                            [&](const std::string& id) { return belongsToQuitting(e.key, id); });
    });
}

// --- managed-drop backfill ---------------------------------------------------

void PassiveReceiptService::backfillManagedDrops(Instant now) {
    const Instant since = now.addingSeconds(-backfillLookBack);
    auto rows = appDatabase_.quitReceiptSamplesAwaitingManaged();
    if (rows.empty()) return;
    const auto windows = appDatabase_.completedWindows(since).toVector();
    for (auto& row : rows) {
        // A row under 360 s old is left for a later run.
        if (now.secondsSince(row.exitAt) < backfillMinimumAge) continue;
        // A row older than the look-back, or one managedAroundExit finds nothing for, gets no
        // probe values but is still stamped with managedFilledAt and saved.
        if (row.exitAt > since) {
            if (const auto probe =
                    QuitReceiptSample::managedAroundExit(row.exitAt, row.sessionStartedAt, windows, backfillSpan)) {
                row.preManagedWatts = probe->preManagedWatts;
                row.postManagedWatts = probe->postManagedWatts;
                row.preWindowCount = probe->preWindowCount;
                row.postWindowCount = probe->postWindowCount;
            }
        }
        row.managedFilledAt = now;
        if (const auto status = appDatabase_.save(row); !status)
            logger("QuitReceipts")->error("saving the managed drop of a quit receipt failed: {}", status.error());
    }
}

} // namespace vantorel
