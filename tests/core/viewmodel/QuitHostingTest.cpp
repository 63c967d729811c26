#include <gtest/gtest.h>

#include <variant>

#include "ModelFixture.h"
#include "StatsTestSupport.h"
#include "core/alerts/AppTerminationService.h"
#include "core/platform/LinkLauncher.h"
#include "core/platform/fixture/FixtureWorkspace.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/NightsModel.h"
#include "core/viewmodel/QuitReceiptMeasurement.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const std::string editorID = "org.example.Editor";

// The model with a scripted machine: one running editor, and a real queue
// for the quit, device and history side, settled together with the rest.
struct HostingFixture {
    FixtureWorkspace workspace;
    AppTerminationService termination{workspace, 1};
    SerialQueue side{"hosting-test"};
    std::vector<std::string> launched;
    std::unique_ptr<ModelFixture> f;

    struct Launcher final : LinkLauncher {
        explicit Launcher(std::vector<std::string>& l) : launched(&l) {}
        std::vector<std::string>* launched;
        bool isInstalled(const std::string&) const override { return true; }
        bool launch(const std::string& program, const std::vector<std::string>&) override {
            launched->push_back(program);
            return true;
        }
    } launcher{launched};

    explicit HostingFixture(bool withWorkspace = true) {
        WorkspaceApplication editor;
        editor.bundleIdentifier = editorID;
        editor.name = "Editor";
        editor.processes = {{500, 1}};
        workspace.applications = {editor};
        ContentViewModel::Machine machine{.isRunning = [](const std::vector<std::string>&,
                                                          const std::vector<std::int32_t>&) { return false; },
                                          .launcher = &launcher,
                                          .desktops = {"GNOME"},
                                          .queue = &side};
        if (withWorkspace) {
            machine.workspace = &workspace;
            machine.termination = &termination;
        }
        f = std::make_unique<ModelFixture>(ModelFixture::Options{.machine = std::move(machine)});
    }

    ContentViewModel& model() { return *f->model; }

    // Runs the model's queue, its main thread and the side queue until all are idle.
    void settle() {
        for (int i = 0; i < 200; ++i) {
            side.sync([] {});
            if (f->queue.drain() + f->main.drain() == 0) {
                side.sync([] {});
                if (f->queue.pending() == 0 && f->main.pending() == 0) return;
            }
        }
        ADD_FAILURE() << "never settled";
    }
    // Virtual seconds, one at a time.
    void run(int seconds) {
        settle();
        for (int i = 0; i < seconds; ++i) {
            f->scheduler.advance(std::chrono::seconds(1));
            settle();
        }
    }
    void battery(double watts, double remainingWh = 50) {
        auto b = onBattery(f->clock, 80);
        b.smoothedWatts = watts;
        b.snapshot.remainingWh = remainingWh;
        const auto before = f->queue.pending();
        f->live.update(b);
        EXPECT_TRUE(eventually([&] { return f->queue.pending() > before; }));
        settle();
    }
    // The popover's list with one editor group on show.
    void editorOnShow() {
        ConsumptionViewModel::Group g;
        g.id = "editor";
        g.name = "Editor";
        g.bundleIDs = {editorID};
        g.pids = {500};
        g.watts = 1.25;
        g.equivalentMinutes = 39.6;
        ConsumptionViewModel c;
        c.kind = ConsumptionViewModel::Kind::makeGrouped({g});
        model().consumption().set(c);
    }
    std::int64_t quitsCounted() { return f->prefs.getInt(UsageCounters::quitsKey).value_or(0); }
};

} // namespace

// A quit asked of the model reaches the machine, is measured for two minutes
// on virtual time, stored with the promise on show, and shown as the receipt;
// erasing the measurements takes the receipt off the screen.
TEST(QuitHosting, AQuitIsMeasuredStoredShownAndErasedWithTheMeasurements) {
    HostingFixture h;
    h.battery(10);
    h.editorOnShow();
    const Instant exitAt = h.f->clock.now();
    h.model().quitGroup("editor", false);
    h.settle();
    EXPECT_EQ(h.workspace.terminated, std::vector<std::string>{editorID});
    EXPECT_EQ(h.quitsCounted(), 1);
    EXPECT_FALSE(h.model().quitFlow()) << "nothing new shows while measuring";

    h.run(60);
    h.battery(9);
    h.run(59);
    EXPECT_FALSE(h.model().quitReceipt().get()) << "one pass short of two minutes";
    h.run(1);

    const QuitReceipt expected{.appName = "Editor",
                               .deltaWatts = 1,
                               .minutesGained = 33,
                               .isolated = true,
                               .computedAt = exitAt.addingSeconds(120),
                               .promisedMinutes = 40};
    EXPECT_EQ(h.model().quitReceipt().get(), expected);
    EXPECT_EQ(h.model().quitFlow(), QuitFlow::measured(expected));
    const auto stored = h.f->db->measuredManualQuits();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].trigger, "manual");
    EXPECT_EQ(stored[0].promisedMinutes, 40);
    EXPECT_EQ(h.model().savings().totalMinutes, 33) << "the savings follow the stored quit";

    h.model().eraseMeasurements();
    h.settle();
    EXPECT_FALSE(h.model().quitReceipt().get());
    EXPECT_FALSE(h.model().quitFlow());
    EXPECT_TRUE(h.f->db->measuredManualQuits().empty());
}

// The notification's quit goes by the name on show: it quits without counting
// or recording a promise, and a name not on show quits nothing.
TEST(QuitHosting, QuittingByNameAndWithoutAWorkspace) {
    const struct {
        const char* name;
        bool withWorkspace;
        const char* groupName;
        std::vector<std::string> terminated;
    } cases[] = {
        {"name on show", true, "Editor", {editorID}},
        {"name not on show", true, "Player", {}},
        {"no workspace given", false, "Editor", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostingFixture h(c.withWorkspace);
        h.editorOnShow();
        h.model().quitGroupNamed(c.groupName, false);
        h.settle();
        EXPECT_EQ(h.workspace.terminated, c.terminated);
        EXPECT_EQ(h.quitsCounted(), 0);
        EXPECT_FALSE(h.model().quitFlow());
    }
}

// A fresh night between the two newest sessions: the stored sleep is read
// once, handed to the nights' side, and the card then reports the night.
TEST(QuitHosting, TheRecommendationReadsTheStoredNightOnceForTheNightsToo) {
    HostingFixture h;
    auto& f = *h.f;
    const Instant now = f.clock.now();
    auto older = stats_test::session("older", now.addingSeconds(-10 * 3600), now.addingSeconds(-9 * 3600));
    older.endChargePercent = 80;
    auto newer = stats_test::session("newer", now.addingSeconds(-3600), now);
    newer.startChargePercent = 78;
    newer.startReason = SessionBoundary::Reason::sleep;
    newer.sleepSecondsBefore = 6 * 3600;
    ASSERT_TRUE(f.db->save(older).ok());
    ASSERT_TRUE(f.db->save(newer).ok());
    const std::vector<SleepEpisode> stored{
        SleepEpisode::make(now.addingSeconds(-8 * 3600), SleepEpisode::Kind::sleep, 5 * 3600.0, 80, true,
                           SleepEpisode::WakeReason::user, std::nullopt),
        SleepEpisode::make(now.addingSeconds(-6 * 3600), SleepEpisode::Kind::darkWake, 300.0, 80, true,
                           SleepEpisode::WakeReason::network, std::nullopt)};
    ASSERT_TRUE(f.db->save(stored).ok());
    f.sessionsObserved.latest()->offer("sessions");
    ASSERT_TRUE(eventually([&] { return f.queue.pending() > 0; }));
    h.settle();
    ASSERT_EQ(h.model().journal().sessions().get().size(), 2u);

    const ConsumptionViewModel nothingToDo;
    EXPECT_FALSE(std::holds_alternative<Recommendation::Slept>(h.model().recommendation(nothingToDo).value))
        << "the night is not known before the read";
    h.settle();
    EXPECT_TRUE(h.model().nights().sleepEpisodesLoaded());
    EXPECT_EQ(h.model().nights().sleepEpisodes().get(), stored);

    const auto card = h.model().recommendation(nothingToDo);
    const auto* slept = std::get_if<Recommendation::Slept>(&card.value);
    ASSERT_TRUE(slept);
    EXPECT_EQ(slept->measuredSleepSeconds, std::optional<double>(5 * 3600.0));
    EXPECT_EQ(slept->wakeCount, std::optional<std::int64_t>(1));
}

// The links open through the launcher given; without one none is offered.
TEST(QuitHosting, LinksOpenThroughTheGivenLauncher) {
    HostingFixture h;
    ASSERT_TRUE(h.model().canShare());
    h.model().share();
    EXPECT_EQ(h.launched.size(), 1u);

    ModelFixture bare; // no launcher: nothing is offered, nothing opens
    EXPECT_FALSE(bare.model->canShare());
    EXPECT_FALSE(bare.model->canOpenBatterySettings());
    bare.model->share();
}
