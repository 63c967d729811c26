// The quit screens on the real main screen, following the real content
// model's quit flow through its own observation: nothing here calls
// refresh() and no clock moves between a press and what it shows.

#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>

#include "core/alerts/AppTerminationService.h"
#include "core/platform/fixture/FixtureWorkspace.h"
#include "core/support/SerialQueue.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ModelFixture.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "core/viewmodel/QuitReceiptMeasurement.h"
#include "desktop/design/DSButton.h"
#include "desktop/popover/MainScreen.h"
#include "desktop/popover/PopoverNoticeView.h"
#include "support/QtTestApp.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

using Kind = PopoverScreenChoice::Kind;

// The model with a scripted session: an editor that can be asked to quit
// (and still runs after it), and a tool of bare processes that have ended.
struct QuitScreen {
    FixtureWorkspace workspace;
    AppTerminationService termination{workspace, 1};
    SerialQueue side{"quit-notice-test"};
    std::atomic<bool> editorRuns{true};
    std::unique_ptr<ModelFixture> f;
    std::unique_ptr<PopoverNavigation> navigation;
    std::unique_ptr<MainScreen> screen;

    QuitScreen() {
        ensureApp();
        workspace.applications = {{"org.example.Editor", "Editor", {{500, 1}}}};
        ContentViewModel::Machine machine{
            .workspace = &workspace,
            .termination = &termination,
            .identify = [](std::int32_t) { return std::optional<ProcessIdentity>(); },
            .isRunning = [this](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                return editorRuns.load();
            },
            .queue = &side};
        f = std::make_unique<ModelFixture>(ModelFixture::Options{.machine = std::move(machine)});
        ConsumptionViewModel::Group editor;
        editor.id = "editor";
        editor.name = "Editor";
        editor.bundleIDs = {"org.example.Editor"};
        editor.pids = {500};
        editor.identities = {{500, 1}};
        editor.isRunning = true;
        ConsumptionViewModel::Group tool;
        tool.id = "tool";
        tool.name = "Tool";
        tool.pids = {600};
        tool.identities = {{600, 2}};
        tool.isRunning = true;
        ConsumptionViewModel list;
        list.kind = ConsumptionViewModel::Kind::makeGrouped({editor, tool});
        f->model->consumption().set(list);
        f->model->header().set(HeaderViewModel::noBattery());
        navigation = std::make_unique<PopoverNavigation>(*f->model, PopoverNavigation::Actions{});
        MainScreen::Services services;
        MainScreen::showQuitsOf(*f->model, services);
        screen = std::make_unique<MainScreen>(*f->model, *navigation, services);
    }

    // The side queue, the model's queue and its main thread, until all are idle.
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
    // Virtual seconds of the measurement's timers.
    void run(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            f->scheduler.advance(std::chrono::seconds(1));
            settle();
        }
    }

    PopoverNoticeView* notice() const { return qobject_cast<PopoverNoticeView*>(screen->body()); }
    // Presses the notice's button of that title, as the user does.
    void press(const std::string& title) {
        auto* shown = notice();
        ASSERT_NE(shown, nullptr);
        for (auto* button : shown->findChildren<DSButton*>()) {
            if (button->text().toStdString() == title) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << title;
    }
};

} // namespace

TEST(QuitNotice, BackToTheListAndCancelClearTheNoticeAtOnce) {
    const struct {
        const char* name;
        std::function<void(QuitScreen&)> ask; // brings the notice up
        std::string title;                    // the notice shown
        std::string press;                    // the button that leaves it
    } cases[] = {
        {"Cancel on the confirmation before closing bare processes",
         [](QuitScreen& s) { s.f->model->quitGroup("tool", false); }, Strings::noticeSignalTitle("Tool"),
         Strings::actionCancel()},
        {"Back to the list when the application did not quit",
         [](QuitScreen& s) {
             s.f->model->quitGroup("editor", false);
             s.settle();
             s.run(QuitReceiptMeasurement::waitingPasses);
         },
         Strings::quitFlowRefusedTitle(), Strings::quitFlowBack()},
        {"Back to the list when nothing of it was left to quit",
         [](QuitScreen& s) {
             s.f->model->quitGroup("tool", false);
             s.press(Strings::noticeSignalConfirm());
             s.settle();
         },
         Strings::quitFlowGoneTitle("Tool"), Strings::quitFlowBack()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuitScreen s;
        EXPECT_EQ(s.screen->kind(), Kind::noBattery);
        c.ask(s);
        ASSERT_EQ(s.screen->kind(), Kind::quitFlow);
        ASSERT_NE(s.notice(), nullptr);
        EXPECT_EQ(s.notice()->notice().title, c.title);

        const Instant before = s.f->model->now().get();
        s.press(c.press);
        EXPECT_EQ(s.screen->kind(), Kind::noBattery) << "the notice stays up until something else happens";
        EXPECT_EQ(s.f->model->now().get(), before) << "no tick came in between";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(QuitNotice, ShowItIsOfferedOnlyWhereTheDesktopCanBringAnApplicationForward) {
    // Without a way to raise another program's window the refused notice
    // offers the force quit and the way back, and no "Show it".
    QuitScreen s;
    s.f->model->quitGroup("editor", false);
    s.settle();
    s.run(QuitReceiptMeasurement::waitingPasses);
    ASSERT_NE(s.notice(), nullptr);
    std::vector<std::string> titles;
    for (const auto& action : s.notice()->notice().actions) titles.push_back(action.title);
    EXPECT_EQ(titles, (std::vector<std::string>{Strings::actionForceQuit(), Strings::quitFlowBack()}));

    // "Force quit" acts on the application the quit reached.
    s.press(Strings::actionForceQuit());
    s.settle();
    EXPECT_EQ(s.workspace.forced, std::vector<std::string>{"org.example.Editor"});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
