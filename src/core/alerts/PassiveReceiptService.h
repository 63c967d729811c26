#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/ApplicationScopes.h"
#include "core/platform/ProcessProbe.h"
#include "core/platform/Workspace.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/store/AppDatabase.h"
#include "core/support/Executor.h"
#include "core/support/Instant.h"
#include "core/support/Observable.h"
#include "core/support/Scheduler.h"

namespace vantorel {

// Measures what an application's exit saved when the user quit it on their
// own: the discharge power at the exit and after the settling watch, stored
// as a "natural" receipt. Keeps the promise tracks, the expected manual exits
// and the recent exits the manual quit flow asks about, and backfills the
// managed drop of every stored receipt. Main thread only.
class PassiveReceiptService {
public:
    // One promise the application list showed.
    struct ShownPromise {
        std::string name{};
        std::vector<std::string> bundleIDs{};
        double minutes = 0;
        double watts = 0;
        Instant at{};
        bool operator==(const ShownPromise&) const = default;
    };

    // One uninterrupted run of promises for one application.
    struct PromiseTrack {
        ShownPromise first{};
        ShownPromise last{};
        double minutesLow = 0;
        double minutesHigh = 0;
        double wattsLow = 0;
        double wattsHigh = 0;
        std::int64_t count = 1;

        explicit PromiseTrack(const ShownPromise& p)
            : first(p), last(p), minutesLow(p.minutes), minutesHigh(p.minutes), wattsLow(p.watts),
              wattsHigh(p.watts) {}
        void fold(const ShownPromise& p);
        bool operator==(const PromiseTrack&) const = default;
    };

    struct ManualExit {
        std::vector<std::string> bundleIDs{};
        Instant until{};
    };
    struct RecentExit {
        std::string key{};
        Instant at{};
    };

    // `main` runs every task of the service; `scheduler` times the watch and
    // the backfill. `ownBundleID` is this program's own identifier.
    PassiveReceiptService(AppDatabase& appDatabase, LiveBatteryService& liveBatteryService, Workspace& workspace,
                          ApplicationScopes& applications, ProcessProbe& probe, Scheduler& scheduler, Executor& main,
                          std::optional<std::string> ownBundleID, double settleDelay = 120, double watchInterval = 3);
    ~PassiveReceiptService();
    PassiveReceiptService(const PassiveReceiptService&) = delete;
    PassiveReceiptService& operator=(const PassiveReceiptService&) = delete;

    // Observes exits, runs the backfill now and every 300 s. Once only.
    void start();
    void handleExit(const std::optional<std::string>& bundleID, const std::string& name, Instant now);

    // Promise tracks and manual exits.
    void notePromises(const std::vector<ShownPromise>& promises, Instant now);
    std::optional<PromiseTrack> takePromiseTrack(const std::vector<std::string>& bundleIDs, const std::string& name,
                                                 Instant now);
    void expectManualExit(const std::vector<std::string>& bundleIDs, Instant now);
    bool otherExitsHappened(Instant between, Instant end, const std::vector<std::string>& excluding) const;
    static std::optional<ShownPromise> promise(const std::optional<std::string>& bundleID, const std::string& name,
                                               const std::vector<ShownPromise>& among);
    static std::optional<PromiseTrack> track(const std::optional<std::string>& bundleID, const std::string& name,
                                             const std::vector<PromiseTrack>& among);
    static bool belongsToQuitting(std::string_view key, std::string_view quitting);

    // Fills the managed drop of the stored receipts whose exit is old enough.
    void backfillManagedDrops(Instant now);

    bool isWatching() const { return measurement_ != nullptr; }
    const std::vector<PromiseTrack>& tracks() const { return tracks_; }
    const std::vector<RecentExit>& recentExits() const { return recentExits_; }

private:
    struct Watch;
    void pruneTracks(Instant now);
    void recordExit(const std::string& key, Instant now);
    bool isExpectedManualExit(const std::optional<std::string>& bundleID, Instant now);
    void check();
    void finishExit(const Watch& watch);
    Instant now() const { return scheduler_.clock().now(); }

    AppDatabase& appDatabase_;
    LiveBatteryService& liveBatteryService_;
    Workspace& workspace_;
    ApplicationScopes& applications_;
    ProcessProbe& probe_;
    Scheduler& scheduler_;
    Executor& main_;
    std::optional<std::string> ownBundleID_;
    double settleDelay_;
    double watchInterval_;
    std::vector<PromiseTrack> tracks_;
    std::vector<ManualExit> manualExits_;
    bool overlapped_ = false;
    std::unique_ptr<Watch> measurement_;
    std::optional<Subscription> observer_;
    TimerHandle backfill_;
    std::vector<RecentExit> recentExits_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // posted tasks hold it weakly
};

} // namespace vantorel
