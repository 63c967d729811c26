/*
 * Checks RecommendationModel, which chooses the recommendation to show from a consumption view
 * model and a set of injected sources: live battery samples, charging devices, statistics, the
 * current session start, sleep episodes and popover visibility. The fixture wires each source to a
 * member the test can change between calls. It uses a ManualClock fixed at T, a scratch database,
 * a serial queue for background reads and a ManualExecutor whose queued work runs only when
 * drained. The tests cover a device's draw, when last night still counts as fresh, which card
 * replaces which, reading episodes at most once, and noting a card only while it is visible.
 */
#include <gtest/gtest.h>

#include "core/store/StoreTestSupport.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Preferences.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/RecommendationModel.h"

using namespace vantorel;

namespace {

// Fixed instant on the manual clock. Every session, sleep episode and session start in these tests
// is placed relative to it.
const Instant T = Instant::fromMillis(1'740'816'000'000);

// Selects the consumption shape handed to the model: an app worth quitting, hardware only, or no
// data yet.
enum class Base { quitApp, nothingToDo, stillMeasuring };

// Every shape except stillMeasuring has a 6 W hardware group. quitApp adds an editor group drawing
// appWatts, running and active, with a projection and savingsTrusted set. stillMeasuring returns a
// default view model with no grouped kind.
ConsumptionViewModel consumption(Base base, double appWatts = 3) {
    ConsumptionViewModel c;
    if (base == Base::stillMeasuring) return c;
    ConsumptionViewModel::Group hardware;
    hardware.id = "hardware";
    hardware.name = "Screen and system";
    hardware.isHardware = true;
    hardware.watts = 6;
    std::vector<ConsumptionViewModel::Group> groups{hardware};
    if (base == Base::quitApp) {
        ConsumptionViewModel::Group app;
        app.id = "editor";
        app.name = "Editor";
        app.isRunning = true;
        app.isActive = true;
        app.hasProjection = true;
        app.savingsTrusted = true;
        app.watts = appWatts;
        app.wattsLow = appWatts / 2;
        app.stretchLow = 0.1;
        app.stretchHigh = 0.2;
        app.equivalentMinutes = 10;
        groups.push_back(app);
    }
    c.kind = ConsumptionViewModel::Kind::makeGrouped(groups);
    return c;
}

// The first two arguments are seconds before T, the last two are charge percents. The identifier
// is derived from the start, and every session is marked as beginning after six hours of sleep.
SessionSummary session(double startAgo, double endAgo, double startPercent, double endPercent) {
    SessionSummary s;
    s.startedAt = T.addingSeconds(-startAgo);
    s.endedAt = T.addingSeconds(-endAgo);
    s.id = s.startedAt.identifier();
    s.startChargePercent = startPercent;
    s.endChargePercent = endPercent;
    s.startReason = SessionBoundary::Reason::sleep;
    s.sleepSecondsBefore = 6 * 3600;
    return s;
}

// Every dependency of the model is a member that the test can change between calls. The model is
// declared last because members are built in declaration order, and its callbacks and references
// need the members above it to exist first.
struct RecommendationFixture {
    test::ScratchDir dir;
    MemoryPreferences prefs;
    ManualClock clock{T};
    std::shared_ptr<AppDatabase> db = AppDatabase::makeShared(dir.file("v.sqlite"), prefs, clock, {});
    LiveBatteryService live;
    std::vector<ConnectedDevice> devices;
    PopoverFactService facts{prefs, clock};
    RecommendationModel::StatisticsState statistics;
    // A battery session that began ten minutes ago, by default. Resetting it means there is no
    // session, which rules out a fact card.
    std::optional<Instant> sessionStart = T.addingSeconds(-600);
    bool visible = false;
    std::vector<CardKind> noted;
    // Empty until episodes have been read; sleepEpisodesRead fills it.
    std::optional<std::vector<SleepEpisode>> episodes;
    int episodeReads = 0;
    SerialQueue queue{"recommendation-test"};
    ManualExecutor main;
    // The callbacks read the members at call time, so changing a member affects the next call.
    // sleepEpisodesRead counts each delivery and stores the list, so later builds see the
    // episodes.
    RecommendationModel model{{.liveBattery = live,
                               .chargingDevices = [this] { return devices; },
                               .factService = facts,
                               .policy = {},
                               .statistics = [this] { return statistics; },
                               .sessionStart = [this] { return sessionStart; },
                               .now = [this] { return clock.now(); },
                               .isPopoverVisible = [this] { return visible; },
                               .noteCardShown = [this](CardKind k) { noted.push_back(k); },
                               .sleepEpisodes = [this] { return episodes; },
                               .sleepEpisodesRead =
                                   [this](std::vector<SleepEpisode> list) {
                                       ++episodeReads;
                                       episodes = std::move(list);
                                   },
                               .appDatabase = *db,
                               .queue = queue,
                               .main = main}};

    // Pushes a live sample with only the on-battery flag set. A nullopt flag is a sample whose
    // flag is unknown, which differs from never calling this at all.
    void onBattery(std::optional<bool> flag) {
        LiveBattery b;
        b.snapshot.isOnBattery = flag;
        live.update(b);
    }
    // A night between the two newest sessions, its episodes already read.
    void freshNight(double newestStartedAgo = 3600) {
        // The newest session ends now and began newestStartedAgo seconds ago; the older one ran
        // from ten to nine hours ago. The episodes are a five-hour sleep and a five-minute dark
        // wake inside the gap between them.
        statistics.sessions = {session(newestStartedAgo, 0, 78, 70), session(10 * 3600, 9 * 3600, 90, 80)};
        episodes = {SleepEpisode::make(T.addingSeconds(-8 * 3600), SleepEpisode::Kind::sleep, 5 * 3600.0, 80, true,
                                       SleepEpisode::WakeReason::user, std::nullopt),
                    SleepEpisode::make(T.addingSeconds(-6 * 3600), SleepEpisode::Kind::darkWake, 300.0, 80, true,
                                       SleepEpisode::WakeReason::network, std::nullopt)};
    }
    // Health and cycle count feed the fact service; the visibility test expects a capacity fact
    // from them.
    void factAvailable() {
        statistics.biography.healthPercent = 91;
        statistics.biography.cycleCount = 120;
    }
};

// A device's draw is its current at 5 V: 900 mA gives 4.5 W and 1500 mA gives 7.5 W. Only the
// first device is reported, and only when a sample says the machine is on battery. Mains, an
// unknown flag, no sample and no device all give none.
TEST(RecommendationModel, AChargingDeviceCountsOnlyOnBattery) {
    const struct {
        const char* name;
        std::optional<bool> onBattery;
        bool sample;
        std::vector<ConnectedDevice> devices;
        std::optional<double> watts;
    } cases[] = {
        {"900 mA on battery", true, true, {{"Phone", 900}, {"Lamp", 500}}, 4.5},
        {"1500 mA on battery", true, true, {{"Tablet", 1500}}, 7.5},
        {"on mains", false, true, {{"Phone", 900}}, std::nullopt},
        {"flag unknown", std::nullopt, true, {{"Phone", 900}}, std::nullopt},
        {"no sample", true, false, {{"Phone", 900}}, std::nullopt},
        {"no device", true, true, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecommendationFixture f;
        // For the no-sample row onBattery is never called, so the live service has no sample.
        if (c.sample) f.onBattery(c.onBattery);
        f.devices = c.devices;
        const auto d = f.model.chargingDevice();
        ASSERT_EQ(d.has_value(), c.watts.has_value());
        if (d) {
            EXPECT_EQ(d->name, c.devices.front().name);
            EXPECT_DOUBLE_EQ(d->watts, *c.watts);
        }
    }
    RecommendationFixture f;
    f.onBattery(true);
    f.devices = {{"Phone", 900}};
    // The device's 4.5 W beats the app's 3 W; at 5 W the app wins and the card is quitApp.
    EXPECT_EQ(f.model.builtRecommendation(consumption(Base::quitApp, 3)),
              (Recommendation{Recommendation::UnplugDevice{"Phone", 4.5}}))
        << "4.5 W outdraws the top application's 3 W";
    EXPECT_EQ(RecommendationModel::analyticsCard(f.model.builtRecommendation(consumption(Base::quitApp, 5))),
              CardKind::quitApp);
}

// A night needs two sessions, and the newest must have begun at most 7200 s ago, the bound itself
// included.
TEST(RecommendationModel, ANightIsFreshForTwoHoursAfterTheNewestSessionBegan) {
    const struct {
        const char* name;
        int sessions;
        double newestStartedAgo;
        bool gap;
    } cases[] = {
        {"one session", 1, 600, false},
        {"exactly 7200 s", 2, 7200, true},
        {"7201 s", 2, 7201, false},
        {"ten minutes", 2, 600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecommendationFixture f;
        f.freshNight(c.newestStartedAgo);
        // Truncating to one session leaves no gap between sessions.
        f.statistics.sessions.resize(static_cast<std::size_t>(c.sessions));
        const auto gap = f.model.candidateSleepGap(f.statistics);
        EXPECT_EQ(gap.has_value(), c.gap);
        if (gap) {
            EXPECT_EQ(gap->kind, SessionGap::Kind::slept);
        }
    }
}

// quitApp always wins. A fresh night replaces both nothing to do and still measuring. A fact
// replaces nothing to do, but not still measuring.
TEST(RecommendationModel, ANightOrAFactTakesThePlaceOfACardWithNothingToSay) {
    using K = CardKind;
    const struct {
        Base base;
        bool night;
        bool fact;
        CardKind shown;
    } cases[] = {
        {Base::quitApp, true, true, K::quitApp},
        {Base::nothingToDo, true, true, K::slept},
        {Base::stillMeasuring, true, false, K::slept},
        {Base::quitApp, false, true, K::quitApp},
        {Base::nothingToDo, false, true, K::fact},
        {Base::stillMeasuring, false, true, K::stillMeasuring},
        {Base::nothingToDo, false, false, K::nothingToDo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.base) << c.night << c.fact);
        RecommendationFixture f;
        if (c.night) f.freshNight();
        if (c.fact) f.factAvailable();
        const auto card = f.model.builtRecommendation(consumption(c.base));
        EXPECT_EQ(RecommendationModel::analyticsCard(card), c.shown);
        // A slept card carries the five-hour sleep episode as its measured sleep and a wake count
        // of one. Its gap ends where the newest session began, an hour before T.
        if (const auto* slept = std::get_if<Recommendation::Slept>(&card.value)) {
            EXPECT_EQ(slept->measuredSleepSeconds, std::optional<double>(5 * 3600.0));
            EXPECT_EQ(slept->wakeCount, std::optional<std::int64_t>(1));
            EXPECT_EQ(slept->gap.endedAt, T.addingSeconds(-3600));
        }
    }
    // With no battery session there is no fact, so the card stays nothing to do.
    RecommendationFixture noSession;
    noSession.factAvailable();
    noSession.sessionStart.reset();
    EXPECT_EQ(RecommendationModel::analyticsCard(noSession.model.builtRecommendation(consumption(Base::nothingToDo))),
              CardKind::nothingToDo)
        << "no battery session: no fact";
}

// The episodes are saved to the database and the cache is cleared, so the model has to read them
// itself.
TEST(RecommendationModel, SleepEpisodesAreReadOnceOffTheMainThread) {
    RecommendationFixture f;
    f.freshNight();
    auto stored = *f.episodes;
    ASSERT_TRUE(f.db->save(stored));
    f.episodes.reset();

    // The first build does not wait for the read, so it shows nothing to do.
    EXPECT_EQ(RecommendationModel::analyticsCard(f.model.builtRecommendation(consumption(Base::nothingToDo))),
              CardKind::nothingToDo)
        << "not read yet";
    f.model.builtRecommendation(consumption(Base::nothingToDo));
    // Running an empty block synchronously on the queue waits for the queued read to finish. The
    // result is then posted to the main executor, so nothing is delivered until drain.
    f.queue.sync([] {});
    EXPECT_EQ(f.episodeReads, 0) << "handed over on the main thread";
    f.main.drain();
    EXPECT_EQ(f.episodeReads, 1);
    EXPECT_EQ(RecommendationModel::analyticsCard(f.model.builtRecommendation(consumption(Base::nothingToDo))),
              CardKind::slept);

    // With the cache cleared again, further builds start no second read.
    f.episodes.reset();
    f.model.builtRecommendation(consumption(Base::nothingToDo));
    f.queue.sync([] {});
    f.main.drain();
    EXPECT_EQ(f.episodeReads, 1) << "at most once";
}

// While the popover is hidden, the card is not noted, and the fact service's preferences do not
// record it as last shown.
TEST(RecommendationModel, OnlyAVisiblePopoverNotesTheCard) {
    RecommendationFixture f;
    f.factAvailable();
    f.model.recommendation(consumption(Base::nothingToDo));
    EXPECT_TRUE(f.noted.empty());
    EXPECT_FALSE(f.prefs.contains(PopoverFactService::lastShownKey(PopoverFact::Kind::capacity)));

    // Once the popover is visible, building the card notes the fact card and records it under the
    // fact's own kind.
    f.visible = true;
    const auto card = f.model.recommendation(consumption(Base::nothingToDo));
    ASSERT_TRUE(std::holds_alternative<Recommendation::Fact>(card.value));
    EXPECT_EQ(f.noted, std::vector<CardKind>{CardKind::fact});
    EXPECT_TRUE(f.prefs.contains(PopoverFactService::lastShownKey(std::get<Recommendation::Fact>(card.value).fact.kind)));
}

} // namespace
