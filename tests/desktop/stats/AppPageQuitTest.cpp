// Quit pressed on the statistics window's application page answers on that
// page, over the real content model and the window's own snapshot host,
// while the popover stays closed.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "core/alerts/AppTerminationService.h"
#include "core/pipeline/LiveSampleService.h"
#include "core/platform/fixture/FixtureWorkspace.h"
#include "core/support/SerialQueue.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ModelFixture.h"
#include "core/viewmodel/StatsNavigation.h"
#include "desktop/design/DSButton.h"
#include "desktop/popover/PopoverNoticeView.h"
#include "desktop/shell/StatsWindowHost.h"
#include "desktop/stats/StatsWindow.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

using vantorel::testing::ModelFixture;

// Fixture members are built in declaration order, so workspace precedes termination and side,
// which the ModelFixture created in SetUp refers to; window is declared last and is reset in
// TearDown while the fixture's queues still exist.
struct AppPageQuit : ::testing::Test {
    FixtureWorkspace workspace; // the tool's processes have ended by the time they are confirmed
    // termination holds workspace, so workspace has to be declared above it.
    AppTerminationService termination{workspace, 1};
    // Passed in as the machine's queue; settle() syncs it so that work done off the main executors
    // is finished before anything is checked.
    SerialQueue side{"app-page-quit-test"};
    std::unique_ptr<ModelFixture> f;
    LiveSampleService liveSample;
    std::unique_ptr<StatsWindow> window;

    void SetUp() override {
        vantorel::testing::ensureApp();
        // The identify hook returns an empty optional for every pid, so no process identity is
        // resolved.
        f = std::make_unique<ModelFixture>(ModelFixture::Options{
            .machine = {.workspace = &workspace,
                        .termination = &termination,
                        .identify = [](std::int32_t) { return std::optional<ProcessIdentity>(); },
                        .queue = &side}});
        window.reset(StatsWindowHost::makeWindow({*f->model, liveSample, f->main, f->clock}));
        window->show();
        // Settling before the list is set lets the window's first refresh finish, so it cannot
        // replace the list set below.
        settle();
        // The list on show once the window's own refresh is done.
        ConsumptionViewModel list;
        // Two running groups, "tool" with pid 600 and "player" with pid 700; the display name
        // "Tool" is what the notice titles below are built from.
        for (const auto& [id, name, pid] : {std::tuple{"tool", "Tool", 600}, std::tuple{"player", "Player", 700}}) {
            ConsumptionViewModel::Group g;
            g.id = id;
            g.name = name;
            g.pids = {pid};
            g.identities = {{pid, 2}};
            g.isRunning = true;
            g.consumedFraction = 0.3;
            g.watts = 1.5;
            list.kind.grouped.push_back(g);
        }
        // Publishing the list and settling lets the window rebuild its pages from it.
        f->model->consumption().set(list);
        settle();
    }
    void TearDown() override {
        // The window goes first, while f and its executors are still alive, and the settle runs
        // any work its teardown posted.
        window.reset();
        settle();
    }

    // Runs rounds until a round executes nothing on f->queue or f->main, and a second sync of side
    // leaves neither with pending work; it reports a failure after 200 busy rounds.
    void settle() {
        for (int i = 0; i < 200; ++i) {
            side.sync([] {});
            QApplication::processEvents();
            // A zero sum means neither executor ran anything this round. The second sync catches
            // side-queue work that may have just posted onto them.
            if (f->queue.drain() + f->main.drain() == 0) {
                side.sync([] {});
                if (f->queue.pending() == 0 && f->main.pending() == 0) return;
            }
        }
        ADD_FAILURE() << "never settled";
    }
    // Selecting the app through navigation then settling lets the window's route and page follow.
    void open(const std::string& id) {
        f->model->navigation().setSelectedAppID(id);
        settle();
    }
    // Looked up by object name on the current page, so this is null whenever that page carries no
    // notice.
    PopoverNoticeView* notice() const { return window->page()->findChild<PopoverNoticeView*>("quit-notice"); }
    // Returns the first DSButton under in whose text matches exactly, or null.
    DSButton* button(QWidget* in, const std::string& text) const {
        for (auto* b : in->findChildren<DSButton*>())
            if (b->text().toStdString() == text) return b;
        return nullptr;
    }
};

} // namespace

TEST_F(AppPageQuit, QuitOnTheApplicationPageShowsItsConfirmationInTheWindow) {
    open("tool");
    ASSERT_EQ(window->routeID(), "app:tool");
    EXPECT_EQ(notice(), nullptr);
    auto* quit = window->page()->findChild<DSButton*>("quit");
    ASSERT_NE(quit, nullptr);
    // The click's handling passes through the queued executors, hence the settle before checking.
    quit->click();
    settle();

    ASSERT_NE(notice(), nullptr) << "the confirmation shows where Quit was pressed";
    EXPECT_EQ(notice()->notice().title, Strings::noticeSignalTitle("Tool"));
    EXPECT_FALSE(f->visibility.isVisible()) << "the popover stays closed";
    // signalled stays empty until the confirmation is clicked.
    EXPECT_TRUE(workspace.signalled.empty()) << "nothing before the yes";

    // Another application's page does not carry it.
    open("player");
    // The notice belongs to the tool's page. Moving to the player's page removes it, and returning
    // to the tool brings it back.
    EXPECT_EQ(notice(), nullptr);
    open("tool");
    ASSERT_NE(notice(), nullptr);

    // The yes, and what came of it, answer on the same page.
    auto* confirm = button(notice(), Strings::noticeSignalConfirm());
    ASSERT_NE(confirm, nullptr);
    // The fixture workspace reports the processes as ended by the time they are confirmed, so the
    // title moves to the gone message.
    confirm->click();
    settle();
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->notice().title, Strings::quitFlowGoneTitle("Tool"));
    auto* back = button(notice(), Strings::quitFlowBack());
    ASSERT_NE(back, nullptr);
    back->click();
    settle();
    EXPECT_EQ(notice(), nullptr);
    // Clicking back ends the flow, so quitFlow() is empty and the page has no notice.
    EXPECT_FALSE(f->model->quitFlow());
}

} // namespace vantorel
