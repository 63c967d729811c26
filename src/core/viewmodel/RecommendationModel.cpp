/*
 * Builds the popover's single recommendation card from the consumption list, the live battery, a
 * fresh sleep night and the allowed facts, and hands them all to
 * RecommendationService::recommendation, which picks the card. recommendation wraps
 * builtRecommendation and only adds the side effects of noting the card, and its fact, while the
 * popover is visible. When deps_.sleepEpisodes is absent, freshSleepNight asks the queue once for
 * a database read. The result reaches deps_.sleepEpisodesRead on the main executor, guarded by the
 * alive_ token so nothing is handed over after the model is gone.
 */
#include "core/viewmodel/RecommendationModel.h"

#include <variant>

namespace vantorel {

Recommendation RecommendationModel::recommendation(const ConsumptionViewModel& consumption) {
    auto card = builtRecommendation(consumption);
    // The visibility callback must exist and report true. The card is returned the same either
    // way, so building it has no analytics side effects.
    if (deps_.isPopoverVisible && deps_.isPopoverVisible()) {
        if (deps_.noteCardShown) deps_.noteCardShown(analyticsCard(card));
        // Only a Fact card tells the fact service that its fact was shown; the other alternatives
        // leave the service untouched.
        if (const auto* fact = std::get_if<Recommendation::Fact>(&card.value)) deps_.factService.noteShown(fact->fact);
    }
    return card;
}

Recommendation RecommendationModel::builtRecommendation(const ConsumptionViewModel& consumption) {
    const auto own = deps_.ownBundleID ? ConsumptionViewModel::OwnBundleID(*deps_.ownBundleID) : std::nullopt;
    const auto device = chargingDevice();
    // Candidates are taken with the own bundle ID. Only the first candidate's watts feed
    // topAppWatts, which is absent on an empty list.
    const auto candidates = consumption.quitCandidates(own);
    const std::optional<double> topAppWatts =
        candidates.empty() ? std::nullopt : std::optional<double>(candidates.front().watts);
    const auto statistics = deps_.statistics ? deps_.statistics() : StatisticsState{};
    const auto gap = candidateSleepGap(statistics);
    const auto night = freshSleepNight(gap);
    // A gap is passed on only when its night summary exists, so the service never gets a sleep gap
    // without slept seconds and a wake count.
    const auto sleepGap = night ? gap : std::nullopt;
    const auto fact = popoverFact(statistics);
    return RecommendationService::recommendation(
        input(consumption, own), device, topAppWatts, sleepGap,
        night ? std::optional<double>(night->sleptSeconds) : std::nullopt,
        night ? std::optional<std::int64_t>(night->wakeCount) : std::nullopt, fact);
}

std::optional<RecommendationService::Device> RecommendationModel::chargingDevice() const {
    const auto live = deps_.liveBattery.current();
    // There is no device unless a live reading exists, it says on battery (an unknown value counts
    // as not), and a device source is set.
    if (!live || live->snapshot.isOnBattery != true || !deps_.chargingDevices) return std::nullopt;
    const auto devices = deps_.chargingDevices();
    if (devices.empty()) return std::nullopt;
    // Only the first device is used, so the order of the list decides which one.
    return RecommendationService::Device{devices.front().name, devices.front().watts()};
}

std::optional<SessionGap> RecommendationModel::candidateSleepGap(const StatisticsState& statistics) const {
    const auto& sessions = statistics.sessions;
    // Two sessions are needed for a gap between them, and a clock is needed to judge freshness.
    if (sessions.size() < 2 || !deps_.now) return std::nullopt;
    // sessions[0] is treated as the newest. With freshNightSeconds at 7200, a newest session begun
    // 3 hours ago yields no gap, while one begun 1 hour ago does.
    if (deps_.now().secondsSince(sessions[0].startedAt) > freshNightSeconds) return std::nullopt;
    // The gap runs from the older session, sessions[1], to the newer one, sessions[0].
    return SessionGap::between(sessions[1], sessions[0]);
}

std::optional<NightSummary> RecommendationModel::freshSleepNight(const std::optional<SessionGap>& gap) {
    if (!gap) return std::nullopt;
    const auto episodes = deps_.sleepEpisodes ? deps_.sleepEpisodes() : std::nullopt;
    if (!episodes) {
        // Read once, off the main thread; the card follows when they arrive.
        if (!sleepEpisodesAsked_) {
            // Set before the read is queued and never reset, so one model issues at most one read,
            // even if the episodes never arrive.
            sleepEpisodesAsked_ = true;
            // Only a weak reference to alive_ crosses threads. Once the model is destroyed the
            // token expires, and both the read and the hand-over are skipped.
            std::weak_ptr<int> alive = alive_;
            AppDatabase& db = deps_.appDatabase;
            Executor& main = deps_.main;
            auto handOver = deps_.sleepEpisodesRead;
            deps_.queue.async([alive, &db, &main, handOver] {
                if (alive.expired()) return;
                auto list = db.sleepEpisodes();
                main.post([alive, handOver, list = std::move(list)] {
                    // Checked again on the main executor, since the model may be destroyed between
                    // the read and this post.
                    if (alive.lock() && handOver) handOver(list);
                });
            });
        }
        return std::nullopt;
    }
    // Summarises the stored episodes that fall between the gap's start and end.
    return NightSummary::make(*episodes, gap->startedAt, gap->endedAt);
}

std::optional<PopoverFact> RecommendationModel::popoverFact(const StatisticsState& statistics) {
    const auto hidden = deps_.policy.hiddenFactKinds();
    std::vector<PopoverFact> kept;
    // Without a clock, the facts are computed against a default Instant.
    const Instant now = deps_.now ? deps_.now() : Instant{};
    for (auto& f : PopoverFact::available(statistics.sessions, statistics.totals, statistics.periodTitle,
                                          statistics.biography, statistics.packWh, now))
        if (!hidden.contains(f.kind)) kept.push_back(std::move(f));
    // The service chooses among the kept facts, given the running session's start when it is
    // known. An empty kept list is still passed on.
    return deps_.factService.fact(deps_.sessionStart ? deps_.sessionStart() : std::nullopt, kept);
}

RecommendationInput RecommendationModel::input(const ConsumptionViewModel& c,
                                               ConsumptionViewModel::OwnBundleID ownBundleID) {
    RecommendationInput in;
    in.machineWatts = c.machineWatts();
    in.poolWatts = c.poolWatts();
    in.promisePoolWatts = c.promisePoolWatts(ownBundleID);
    in.poolStretchLow = c.poolStretchLow;
    in.poolStretchHigh = c.poolStretchHigh;
    // Walks the same quit candidates that builtRecommendation read, copying each field one to one
    // into the rule's own input type.
    for (const auto& g : c.quitCandidates(ownBundleID))
        in.quitCandidates.push_back({.id = g.id,
                                     .name = g.name,
                                     .iconPath = g.iconPath,
                                     .watts = g.watts,
                                     .wattsLow = g.wattsLow,
                                     .stretchLow = g.stretchLow,
                                     .stretchHigh = g.stretchHigh,
                                     .equivalentMinutes = g.equivalentMinutes,
                                     .isActive = g.isActive,
                                     .hasProjection = g.hasProjection,
                                     .savingsTrusted = g.savingsTrusted});
    return in;
}

CardKind RecommendationModel::analyticsCard(const Recommendation& card) {
    struct Visitor {
        CardKind operator()(const Recommendation::QuitApp&) const { return CardKind::quitApp; }
        CardKind operator()(const Recommendation::SpreadOut&) const { return CardKind::spreadOut; }
        CardKind operator()(const Recommendation::UnplugDevice&) const { return CardKind::unplugDevice; }
        CardKind operator()(const Recommendation::NothingToDo&) const { return CardKind::nothingToDo; }
        CardKind operator()(const Recommendation::Untrusted&) const { return CardKind::untrusted; }
        CardKind operator()(const Recommendation::Slept&) const { return CardKind::slept; }
        CardKind operator()(const Recommendation::Fact&) const { return CardKind::fact; }
        CardKind operator()(const Recommendation::StillMeasuring&) const { return CardKind::stillMeasuring; }
    };
    // std::visit needs an overload for every alternative, so adding a Recommendation case without
    // a line in Visitor fails to compile.
    return std::visit(Visitor{}, card.value);
}

} // namespace vantorel
