/*
 * Tests MainScreen inside PopoverRootView, driven by a ModelFixture. The model is set to charging
 * on AC with a fresh meter at t0. The tests check when the charging screen shows the live split
 * from LiveSampleService, and how a change of screen kind fades the old screen. They also check
 * how a change of height runs a height motion, matched to a fade when there is one. The window
 * keeps its bottom edge while it grows upward from a bottom panel. stepMotion freezes the height
 * motion at a chosen share of its duration so the tests can check intermediate sizes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QVariantAnimation>

#include "core/pipeline/LiveSampleService.h"
#include "core/viewmodel/ModelFixture.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/popover/ChargingScreen.h"
#include "desktop/popover/PopoverHeader.h"
#include "desktop/popover/PopoverPowerSection.h"
#include "desktop/popover/PopoverRootView.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/ScreenFade.h"
#include "support/QtTestApp.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

using Kind = PopoverScreenChoice::Kind;

HeaderViewModel onAC() { return HeaderViewModel::onAC({.chargePercent = 60}); }

// Without an adapter rating the header has no facts row, and passing 65 adds one. The 88 % health
// drives the care card's title.
ChargingViewModel charging(std::optional<std::int64_t> adapterWatts = std::nullopt) {
    ChargingViewModel c;
    c.chargePercent = 60;
    c.chargingWatts = 20;
    c.adapterWatts = adapterWatts;
    c.adapterDeliveredWatts = 45;
    c.health = BatteryHealth{.maxCapacityPercent = 88, .cycleCount = 240};
    c.remainingWh = 40; // with the machine's draw, the header can tell how long unplugged would last
    return c;
}

// The parts add up to the machine's draw: 6 + 3 + 13 = 22 W.
ACPowerBreakdown breakdown() {
    ACPowerBreakdown p;
    p.machineWatts = 22;
    p.adapterWatts = 45;
    p.rows = {{.id = "firefox", .name = "Firefox", .watts = 6, .isRunning = true},
              {.id = "code", .name = "Code", .watts = 3, .isRunning = true}};
    p.baselineWatts = 13;
    p.measuredSeconds = 120;
    return p;
}

class Main : public ::testing::Test {
protected:
    // The navigation exists before the root because the root takes a reference to it. The model
    // values are set first, so the first screen is built from a charging state.
    void SetUp() override {
        ensureApp();
        navigation = std::make_unique<PopoverNavigation>(*f.model, PopoverNavigation::Actions{});
        f.model->now().set(t0);
        f.model->isMeterFresh().set(true);
        f.model->charging().set(charging());
        f.model->header().set(onAC());
        root = new PopoverRootView(*f.model, *navigation, {.liveSample = &live});
    }
    // Once openAtBottom hands the root to the window, resetting the window takes the root with it.
    // Otherwise the root has no owner and is deleted directly.
    void TearDown() override {
        if (window) window.reset();
        else delete root;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MainScreen& screen() { return root->mainScreen(); }
    // The popover opened from a tray icon in a bottom panel, so it grows upwards.
    void openAtBottom() {
        window = std::make_unique<PopoverWindow>(visibility);
        window->setContent(root);
        // The 24 × 24 anchor sits 10 px above the bottom of the available area, so the popover
        // must open upward.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        window->showNextTo(QRect(available.center().x(), available.bottom() - 10, 24, 24));
        QApplication::processEvents();
    }
    // Runs the height motion to `share` of its time and lets the window follow.
    void stepMotion(double share) {
        auto* motion = screen().heightMotion();
        ASSERT_NE(motion, nullptr);
        motion->pause();
        motion->setCurrentTime(static_cast<int>(motion->duration() * share));
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    ModelFixture f;
    LiveSampleService live;
    PopoverVisibilityService visibility;
    std::unique_ptr<PopoverNavigation> navigation;
    PopoverRootView* root = nullptr;
    std::unique_ptr<PopoverWindow> window;
};

} // namespace

TEST_F(Main, OnTheAdapterTheChargingScreenShowsTheLiveSplitOnlyWhileItIsFresh) {
    ASSERT_EQ(screen().kind(), Kind::charging);
    ASSERT_NE(screen().chargingScreen(), nullptr);
    EXPECT_EQ(screen().chargingScreen()->groups(), nullptr);
    EXPECT_EQ(screen().chargingScreen()->card()->card().title, "88% of original capacity");
    const auto withoutDraw = screen().header().model();

    // A sample taken at the current time counts as fresh. It brings in the groups and the flow,
    // and it gives the header a machine draw of 22 W.
    live.update(breakdown(), t0);
    auto* charging = screen().chargingScreen();
    ASSERT_NE(charging->groups(), nullptr);
    EXPECT_NE(charging->flow(), nullptr);
    // The header gains the machine's draw with the fresh sample.
    EXPECT_NE(screen().header().model(), withoutDraw);
    EXPECT_EQ(screen().header().model(), PopoverHeaderModel::onAC(f.model->chargingState(), 22, EnergyMode::automatic));

    // The open-groups flags are the settings store's; a toggle writes it and the screen follows.
    const bool open = f.settings.appsExpanded.get();
    EXPECT_EQ(charging->groups()->inputs().appsExpanded, open);
    f.settings.appsExpanded.toggle();
    EXPECT_EQ(charging->groups()->inputs().appsExpanded, !open);
    EXPECT_EQ(screen().chargingScreen(), charging) << "updated, not replaced";

    // 91 seconds after the sample it no longer counts as fresh, so the groups go and the header
    // returns to its model without draw.
    f.model->now().set(t0.addingSeconds(91));
    EXPECT_EQ(screen().chargingScreen()->groups(), nullptr);
    EXPECT_EQ(screen().header().model(), withoutDraw);
}

// Switching to no battery changes the screen kind. The fade and the height motion both use the
// screen duration. The shown height starts at the old height and reaches the content height at the
// end of the motion.
TEST_F(Main, AChangeOfPowerSourceFadesTheScreenAndMovesTheHeightWithTheScreenMotion) {
    openAtBottom();
    ASSERT_EQ(screen().heightMotion(), nullptr);
    const int before = screen().height();
    f.model->header().set(HeaderViewModel::noBattery());
    ASSERT_EQ(screen().kind(), Kind::noBattery);
    ASSERT_NE(screen().fade(), nullptr);
    EXPECT_EQ(screen().fade()->motion()->duration(), DSAnimation::durationMs(DSMotion::screen));
    auto* motion = screen().heightMotion();
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->duration(), DSAnimation::durationMs(DSMotion::screen));
    EXPECT_EQ(screen().shownHeight(), before) << "the height starts where it was";
    stepMotion(1);
    EXPECT_EQ(screen().shownHeight(), screen().contentHeight());
}

// A header that grows on the same screen gets no fade, only a height motion with the height
// duration. At 5 % of that time the window is between the two heights. Its bottom edge stays put
// throughout, so the popover grows upward.
TEST_F(Main, AHeaderThatGainsARowMovesTheHeightAndKeepsThePanelEdge) {
    openAtBottom();
    const int bottom = window->geometry().bottom();
    const int before = window->height();
    f.model->charging().set(charging(65)); // the adapter's rating: a facts row
    ASSERT_EQ(screen().fade(), nullptr) << "the same screen does not fade";
    auto* motion = screen().heightMotion();
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->duration(), DSAnimation::durationMs(DSMotion::height));
    const int after = screen().contentHeight();
    ASSERT_GT(after, before);

    stepMotion(0.05);
    EXPECT_GT(window->height(), before);
    EXPECT_LT(window->height(), after);
    EXPECT_EQ(window->geometry().bottom(), bottom);
    stepMotion(1);
    EXPECT_EQ(window->height(), after);
    EXPECT_EQ(window->geometry().bottom(), bottom);
}

// This MainScreen is built without a root and reads its quit flow through the callback on each
// refresh(). The height motion is checked only when the quit flow's height differs from the
// charging screen's.
TEST_F(Main, TheQuitFlowComesAndGoesWithTheContentMotion) {
    std::optional<QuitFlow> flow;
    MainScreen quitting(*f.model, *navigation, {.quitFlow = [&] { return flow; }});
    quitting.show();
    QApplication::processEvents();
    const int charging = quitting.contentHeight();
    flow = QuitFlow::refused("Firefox");
    quitting.refresh();
    EXPECT_EQ(quitting.kind(), Kind::quitFlow);
    ASSERT_NE(quitting.fade(), nullptr);
    EXPECT_EQ(quitting.fade()->motion()->duration(), DSAnimation::durationMs(DSMotion::content));
    if (quitting.contentHeight() != charging) {
        ASSERT_NE(quitting.heightMotion(), nullptr);
        EXPECT_EQ(quitting.heightMotion()->duration(), DSAnimation::durationMs(DSMotion::content));
    }
    // The same flow again is no change.
    ScreenFade* shown = quitting.fade();
    // An unchanged flow keeps the current fade. Clearing the flow returns to charging with a new
    // fade.
    quitting.refresh();
    EXPECT_EQ(quitting.fade(), shown);
    flow.reset();
    quitting.refresh();
    EXPECT_EQ(quitting.kind(), Kind::charging);
    ASSERT_NE(quitting.fade(), nullptr);
    EXPECT_NE(quitting.fade(), shown);
}
