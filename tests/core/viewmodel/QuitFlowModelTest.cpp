/*
 * Drives QuitFlowModel against a fixture workspace and a real quit-receipt measurement.
 * FlowFixture adds to QuitFixture two applications and two bare processes, a consumption list of
 * four groups that the model reads live, and a model whose callbacks record counted quits and
 * activated applications. A quit ends in one of three ways: it terminates an application and
 * starts a measurement, it asks before signalling bare processes, or it reports a refusal or a
 * target that is gone. The tests also check how the quit screen ranks its states, how notices act
 * on remembered targets, and that observers are told of every change.
 */
#include <gtest/gtest.h>

#include "core/platform/fixture/FixtureWorkspace.h"
#include "core/viewmodel/QuitFlowModel.h"
#include "QuitFixture.h"

using namespace vantorel;
using vantorel::test::QuitFixture;

namespace {

// The model's own pid, given to the termination service; no fixture process uses it.
constexpr std::int32_t ownPID = 4242;

// The pids are copied out of processes before it is moved into identities.
ConsumptionViewModel::Group makeGroup(std::string id, std::string name, std::vector<std::string> bundleIDs,
                                      std::vector<ProcessIdentity> processes, double minutes, double watts) {
    ConsumptionViewModel::Group g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.bundleIDs = std::move(bundleIDs);
    for (const auto& p : processes) g.pids.push_back(p.pid);
    g.identities = std::move(processes);
    g.equivalentMinutes = minutes;
    g.watts = watts;
    g.isRunning = true;
    return g;
}

struct FlowFixture : QuitFixture {
    // The members are built in order, so the measurement exists before the flow that holds a
    // reference to it.
    FixtureWorkspace workspace;
    AppTerminationService termination{workspace, ownPID};
    ConsumptionViewModel list;
    int quitsCounted = 0;
    std::vector<WorkspaceApplication> activated;
    std::unique_ptr<QuitReceiptMeasurement> measurement = std::make_unique<QuitReceiptMeasurement>(dependencies());
    std::unique_ptr<QuitFlowModel> flow = std::make_unique<QuitFlowModel>(QuitFlowModel::Dependencies{
        .consumption = [this] { return list; },
        .termination = termination,
        .workspace = workspace,
        .identify = [this](std::int32_t pid) -> std::optional<ProcessIdentity> {
            // Looks a pid up among the bare processes first, then among the applications'
            // processes; an unknown pid gives none.
            for (const auto& p : workspace.liveProcesses)
                if (p.pid == pid) return p;
            for (const auto& a : workspace.applications)
                for (const auto& p : a.processes)
                    if (p.pid == pid) return p;
            return std::nullopt;
        },
        .measurement = *measurement,
        .clock = clock,
        .queue = queue,
        .main = main,
        .noteQuit = [this] { ++quitsCounted; },
        .activate = [this](const WorkspaceApplication& a) { activated.push_back(a); }});

    FlowFixture() {
        // The second number of each identity tells apart processes that share a pid, as the
        // pid-reuse test relies on.
        workspace.applications = {{"org.example.Editor", "Editor", {{500, 1}}},
                                  {"org.example.Player", "Player", {{600, 2}}}};
        workspace.liveProcesses = {{700, 3}, {701, 4}};
        // "shadow" has the same name as "editor" but comes later in the list, and it has no
        // processes and an identifier the workspace does not know.
        list.kind = ConsumptionViewModel::Kind::makeGrouped({
            makeGroup("editor", "Editor", {"org.example.Editor"}, {{500, 1}}, 32.5, 1.5),
            makeGroup("player", "Player", {"org.example.Player"}, {{600, 2}}, 12.4, 0.8),
            makeGroup("render", "render-farm", {}, {{700, 3}, {701, 4}}, 8, 0.6),
            makeGroup("shadow", "Editor", {"org.example.Shadow"}, {}, 1, 0.1),
        });
        // Starts the battery at 10 W, so a quit has a draw to measure from.
        battery(10);
    }
    // Settles first so queued work finishes, then destroys the flow before the measurement it
    // refers to.
    ~FlowFixture() {
        settle();
        flow.reset();
        measurement.reset();
    }
    std::optional<QuitFlow> shown() { return flow->quitFlow(); }
};

TEST(QuitFlowModel, QuittingByIdCountsAndRecordsThePromise) {
    FlowFixture f;
    // An unknown id counts nothing, records no promise and terminates nothing.
    f.flow->quitGroup("nobody", false);
    f.settle();
    EXPECT_EQ(f.quitsCounted, 0);
    EXPECT_FALSE(f.flow->recordedPromise());
    EXPECT_TRUE(f.workspace.terminated.empty());

    f.flow->quitGroup("editor", false);
    f.settle();
    EXPECT_EQ(f.quitsCounted, 1);
    // The promise keeps the group id, the minutes rounded (32.5 gives 33) and the watts.
    EXPECT_EQ(f.flow->recordedPromise(), (QuitFlowModel::RecordedPromise{"editor", 33, 1.5})) << "halves away from 0";
    EXPECT_EQ(f.workspace.terminated, std::vector<std::string>{"org.example.Editor"});
    // An accepted termination starts the measurement.
    EXPECT_TRUE(f.measurement->isBusy());

    // Forcing sends the application to the forced list instead of the terminated list.
    f.flow->quitGroup("player", true);
    f.settle();
    EXPECT_EQ(f.workspace.forced, std::vector<std::string>{"org.example.Player"});
    // Each quit by id replaces the promise; 12.4 minutes rounds to 12.
    EXPECT_EQ(f.flow->recordedPromise(), (QuitFlowModel::RecordedPromise{"player", 12, 0.8}));

    // By name: the first group of that name in list order; nothing counted, no promise.
    f.flow->quitGroupNamed("Editor", false);
    f.flow->quitGroupNamed("editor", false);
    f.settle();
    EXPECT_EQ(f.quitsCounted, 2);
    EXPECT_EQ(f.flow->recordedPromise()->groupID, "player");
    EXPECT_EQ(f.workspace.terminated, (std::vector<std::string>{"org.example.Editor", "org.example.Editor"}));
}

TEST(QuitFlowModel, BareProcessesWaitForAConfirmation) {
    FlowFixture f;
    f.flow->quitGroup("render", false);
    f.settle();
    // "render" has no application identifiers, so it asks before signalling.
    EXPECT_EQ(f.shown(), QuitFlow::confirmSignal("render-farm"));
    // The quit is counted and its promise recorded before the user answers.
    EXPECT_EQ(f.quitsCounted, 1) << "counted before the question";
    EXPECT_EQ(f.flow->recordedPromise()->minutes, 8);
    EXPECT_TRUE(f.workspace.signalled.empty());

    // Cancelling clears the question but leaves both the count and the promise.
    f.flow->cancelSignalQuit();
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(f.quitsCounted, 1);
    EXPECT_TRUE(f.flow->recordedPromise()) << "cancelling undoes neither";

    // With nothing pending, a confirmation signals nothing.
    f.flow->confirmSignalQuit();
    f.settle();
    EXPECT_TRUE(f.workspace.signalled.empty()) << "nothing pending, nothing confirmed";

    f.flow->quitGroup("render", false);
    f.settle();
    f.flow->confirmSignalQuit();
    // The question disappears at once; the signals follow on the queue.
    EXPECT_FALSE(f.shown());
    f.settle();
    // Each pid in the group gets one signal, in group order; false means not forced.
    EXPECT_EQ(f.workspace.signalled, (std::vector<std::pair<std::int32_t, bool>>{{700, false}, {701, false}}));

    FlowFixture forced;
    // A forced quit of bare processes skips the question and signals with true.
    forced.flow->quitGroup("render", true);
    forced.settle();
    EXPECT_FALSE(forced.shown());
    EXPECT_EQ(forced.workspace.signalled, (std::vector<std::pair<std::int32_t, bool>>{{700, true}, {701, true}}));
}

TEST(QuitFlowModel, APidReusedWhileTheUserDecidesIsNotSignalled) {
    FlowFixture f;
    f.flow->quitGroup("render", false);
    f.settle();
    // 701 ended and its pid now names another process.
    f.workspace.liveProcesses = {{700, 3}, {701, 99}};
    f.flow->confirmSignalQuit();
    f.settle();
    EXPECT_EQ(f.workspace.signalled, (std::vector<std::pair<std::int32_t, bool>>{{700, false}}));
}

TEST(QuitFlowModel, ALiveRowWithoutAGroupIsQuitWithItsOwnData) {
    FlowFixture f;
    // The row's id matches no group, so its own identifiers and processes are used.
    ACPowerBreakdown::Row row{.id = "elsewhere",
                              .name = "Player2",
                              .bundleIDs = {"org.example.Player"},
                              .pids = {600},
                              .identities = {{600, 2}}};
    f.flow->quitLiveRow(row, false);
    // This row's id matches the editor group, so the group's data is used and the row's empty
    // fields and name are ignored.
    ACPowerBreakdown::Row matching{.id = "editor", .name = "ignored", .bundleIDs = {}, .pids = {}};
    f.flow->quitLiveRow(matching, true);
    f.settle();
    EXPECT_EQ(f.workspace.terminated, std::vector<std::string>{"org.example.Player"});
    EXPECT_EQ(f.workspace.forced, std::vector<std::string>{"org.example.Editor"});
    // Quitting a live row neither counts a quit nor records a promise.
    EXPECT_EQ(f.quitsCounted, 0);
    EXPECT_FALSE(f.flow->recordedPromise());
}

TEST(QuitFlowModel, AStoredSampleCarriesOnlyItsOwnGroupsPromise) {
    // First quit by id (records a promise), then a second quit; which promise
    // the second quit's sample carries.
    const struct {
        const char* name;
        bool secondByName;
        const char* secondKey;
        bool firstRefuses;
        std::optional<double> promisedMinutes;
    } cases[] = {
        {"another group by name", true, "Player", false, std::nullopt},
        {"force quit after a refusal keeps the promise", true, "Editor", true, 33},
        {"the same group by id again", false, "editor", false, 33},
    };
    // Rows: a second quit of another group by name carries no promise; a forced quit by name after
    // Editor refused keeps its 33 minutes; the same group quit by id again carries 33 as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        f.flow->quitGroup("editor", false);
        f.settle();
        if (c.firstRefuses) {
            // With the app reported running for 120 seconds, the measurement ends in a refusal.
            f.appRunning = true;
            f.run(120);
            EXPECT_EQ(f.shown(), QuitFlow::refused("Editor"));
            f.appRunning = false;
        }
        // 10 W before the second quit and 9 W after give the measurement a drop to record.
        f.battery(10);
        if (c.secondByName) f.flow->quitGroupNamed(c.secondKey, c.firstRefuses);
        else f.flow->quitGroup(c.secondKey, false);
        f.settle();
        f.battery(9);
        f.run(120);
        const auto stored = f.samples();
        // The first measurement was either cancelled by the second quit or refused, so only one
        // sample is stored.
        ASSERT_EQ(stored.size(), 1u) << "the first measurement was cancelled or refused";
        EXPECT_EQ(stored[0].promisedMinutes, c.promisedMinutes);
        // The fresh receipt reports 0 minutes when no promise applies.
        EXPECT_EQ(f.flow->freshReceipt()->promisedMinutes, c.promisedMinutes.value_or(0));
    }
}

TEST(QuitFlowModel, WhatTheQuitScreenShows) {
    const Instant t0 = Instant::fromMillis(1'740'787'200'000);
    // A receipt shows as measured only when isolated and not refused, and only while under 300
    // seconds old (299 shows, 300 hides). A receipt from the future still shows, refused outranks
    // isolated, and a receipt that is neither is inconclusive.
    const struct {
        const char* name;
        double age;
        bool refused;
        bool isolated;
        std::optional<QuitFlow::Kind> shown;
    } cases[] = {
        {"measured, 299 s old", 299, false, true, QuitFlow::Kind::measured},
        {"300 s old", 300, false, true, std::nullopt},
        {"computed in the future", -60, false, true, QuitFlow::Kind::measured},
        {"refused outranks isolated", 10, true, true, QuitFlow::Kind::refused},
        {"neither", 10, false, false, QuitFlow::Kind::inconclusive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        const QuitReceipt r{.appName = "Editor", .minutesGained = 5, .isolated = c.isolated, .computedAt = t0,
                            .refused = c.refused};
        // Setting the receipt directly skips the quit and measurement path.
        f.measurement->quitReceipt().set(r);
        // Moves the wall clock to the receipt's age in that row.
        f.clock.setWall(t0.addingSeconds(c.age));
        const auto shown = f.shown();
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (!shown) continue;
        EXPECT_EQ(shown->kind, *c.shown);
        EXPECT_EQ(shown->appName, "Editor");
        // Only the measured screen carries the receipt itself.
        EXPECT_EQ(shown->receipt, c.shown == QuitFlow::Kind::measured ? std::optional(r) : std::nullopt);
        // A pending confirmation outranks any receipt.
        f.flow->quitGroup("render", false);
        EXPECT_EQ(f.shown(), QuitFlow::confirmSignal("render-farm"));
        f.flow->cancelSignalQuit();
        f.flow->dismissQuitFlow();
        EXPECT_FALSE(f.shown());
    }
}

TEST(QuitFlowModel, AnEarlierReceiptStaysUntilTheNewOneIsWritten) {
    FlowFixture f;
    // At 2 W the measurement takes its short path and is inconclusive after one second.
    f.battery(2); // the short wait path
    f.flow->quitGroup("editor", false);
    f.run(1);
    ASSERT_EQ(f.shown(), QuitFlow::inconclusive("Editor"));
    f.battery(10);
    f.flow->quitGroup("player", false);
    // During the Player measurement, the Editor screen stays for 60 seconds.
    f.run(60);
    EXPECT_EQ(f.shown(), QuitFlow::inconclusive("Editor"));
    f.battery(9);
    // Once the new receipt is written, Player replaces Editor.
    f.run(60);
    ASSERT_TRUE(f.shown());
    EXPECT_EQ(f.shown()->appName, "Player");
}

TEST(QuitFlowModel, ARefusedTerminationStartsNoMeasurement) {
    FlowFixture f;
    f.list.kind.grouped.push_back(makeGroup("finder", "Finder", {"com.apple.finder"}, {}, 3, 1));
    // The termination service refuses this application, so no measurement starts and the refusal
    // is shown.
    f.flow->quitGroup("finder", true);
    f.run(20);
    EXPECT_FALSE(f.measurement->isBusy());
    EXPECT_EQ(f.shown(), QuitFlow::notAllowed("Finder")) << "a refusal is said, not taken for a quit";
    // With no live processes left, the forced quit of render ends as gone, and no application is
    // force-quit.
    f.workspace.liveProcesses.clear();
    f.flow->quitGroup("render", true);
    f.run(20);
    EXPECT_FALSE(f.measurement->isBusy());
    EXPECT_EQ(f.shown(), QuitFlow::gone("render-farm"));
    EXPECT_TRUE(f.workspace.forced.empty());

    // The model gone before the termination's answer: still sent, nothing measured.
    FlowFixture g;
    g.flow->quitGroup("editor", false);
    // The flow is destroyed before the queue runs: the termination is still sent but nothing is
    // measured.
    g.flow.reset();
    g.settle();
    EXPECT_EQ(g.workspace.terminated, std::vector<std::string>{"org.example.Editor"});
    EXPECT_FALSE(g.measurement->isBusy());
}

TEST(QuitFlowModel, RevealBringsTheGroupsApplicationForward) {
    FlowFixture f;
    // A group is found by its name, and its identifier decides the application; "nobody" activates
    // nothing.
    f.flow->revealApp("Player");
    f.flow->revealApp("nobody");
    f.settle();
    ASSERT_EQ(f.activated.size(), 1u);
    EXPECT_EQ(f.activated[0].bundleIdentifier, "org.example.Player");

    // Without an identifier match, the main pid decides.
    f.list.kind.grouped = {makeGroup("x", "Bare", {}, {{500, 1}}, 1, 1)};
    f.flow->revealApp("Bare");
    f.settle();
    ASSERT_EQ(f.activated.size(), 2u);
    EXPECT_EQ(f.activated[1].bundleIdentifier, "org.example.Editor");
}

// The notification's Quit acts on what the notification named, whatever the
// list holds, and asks for the user's eye only when there is something to see.
TEST(QuitFlowModel, TheNotificationsQuitActsOnTheApplicationItNamed) {
    // Each target gives a name, a group id, identifiers and identities. Identity {700, 9} does not
    // match the live {700, 3}, so those processes count as ended.
    const struct {
        const char* name;
        QuitTarget target;
        std::optional<QuitFlow> shown;
        bool presented;
        std::vector<std::string> terminated;
    } cases[] = {
        {"an application: quit and measured", {"Editor", "editor", {"org.example.Editor"}, {{500, 1}}}, std::nullopt,
         false, {"org.example.Editor"}},
        {"bare processes that run: a confirmation", {"render-farm", "render", {}, {{700, 3}}},
         QuitFlow::confirmSignal("render-farm"), true, {}},
        {"bare processes that ended: gone", {"render-farm", "render", {}, {{700, 9}}}, QuitFlow::gone("render-farm"),
         true, {}},
        {"a protected application: not allowed", {"Finder", "finder", {"com.apple.finder"}, {}},
         QuitFlow::notAllowed("Finder"), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        // The list is empty, so only the target decides what is quit.
        f.list.kind.grouped.clear(); // the popover was never opened
        int presented = 0;
        // The callback runs only when there is a screen for the user to see.
        f.flow->quitNotified(c.target, [&] { ++presented; });
        f.settle();
        EXPECT_EQ(f.shown(), c.shown);
        EXPECT_EQ(presented > 0, c.presented);
        EXPECT_EQ(f.workspace.terminated, c.terminated);
        // A measurement starts only when an application was terminated.
        EXPECT_EQ(f.measurement->isBusy(), !c.terminated.empty());
        EXPECT_TRUE(f.workspace.signalled.empty());
        // Quits from a notification are never counted.
        EXPECT_EQ(f.quitsCounted, 0);
    }
}

// Every change of what the quit screen shows is told at once.
TEST(QuitFlowModel, ObserversHearEveryChangeOfTheQuitScreen) {
    FlowFixture f;
    int told = 0;
    auto sub = f.flow->observe([&] { ++told; });
    // Each step must notify at least once and leave the expected screen behind.
    const auto step = [&](const char* what, const std::function<void()>& act, std::optional<QuitFlow> shown) {
        SCOPED_TRACE(what);
        const int before = told;
        act();
        EXPECT_GT(told, before);
        EXPECT_EQ(f.shown(), shown);
    };
    step("asked", [&] { f.flow->quitGroup("render", false); }, QuitFlow::confirmSignal("render-farm"));
    step("cancelled", [&] { f.flow->cancelSignalQuit(); }, std::nullopt);
    f.flow->quitGroup("render", false);
    // The processes are gone before the confirmation, so the queued signal finds nothing and
    // reports gone.
    f.workspace.liveProcesses.clear();
    step("confirmed", [&] { f.flow->confirmSignalQuit(); }, std::nullopt);
    // The gone screen arrives only once the queue and main have run.
    step("gone", [&] { f.settle(); }, QuitFlow::gone("render-farm"));
    step("back to the list", [&] { f.flow->dismissQuitFlow(); }, std::nullopt);
    // A receipt set directly on the measurement also notifies the flow's observers.
    step("a receipt", [&] { f.measurement->quitReceipt().set(QuitReceipt{.appName = "Editor", .isolated = true,
                                                                             .computedAt = f.now()}); },
         QuitFlow::measured(QuitReceipt{.appName = "Editor", .isolated = true, .computedAt = f.now()}));
    step("dismissed", [&] { f.flow->dismissQuitFlow(); }, std::nullopt);
}

// Force quit on the refused notice reaches the application the quit reached,
// even when the list has moved on; "Show it" finds bare processes by their pids.
TEST(QuitFlowModel, TheRefusedNoticeActsOnTheApplicationItSpeaksOf) {
    FlowFixture f;
    f.flow->quitGroup("editor", false);
    f.settle();
    // Reported running for 120 seconds, the quit ends refused.
    f.appRunning = true;
    f.run(120);
    ASSERT_EQ(f.shown(), QuitFlow::refused("Editor"));
    // With the list empty, the forced quit and reveal by name still reach Editor, which the
    // refused quit remembered.
    f.list.kind.grouped.clear();
    f.flow->quitGroupNamed("Editor", true);
    f.flow->revealApp("Editor");
    f.settle();
    EXPECT_EQ(f.workspace.forced, std::vector<std::string>{"org.example.Editor"});
    ASSERT_EQ(f.activated.size(), 1u);
    EXPECT_EQ(f.activated[0].bundleIdentifier, "org.example.Editor");

    // For bare processes, the application activated is built from the group's process identities.
    f.list.kind.grouped = {makeGroup("tool", "Tool", {}, {{701, 4}}, 1, 1)};
    f.flow->revealApp("Tool");
    f.settle();
    ASSERT_EQ(f.activated.size(), 2u);
    EXPECT_EQ(f.activated[1].processes, (std::vector<ProcessIdentity>{{701, 4}}));
}

} // namespace
