/*
 * Tests how the popover's main screen chooses and replaces its header and body as the model's
 * header, the consumption list and outside services change. The Screen fixture wires a
 * ModelFixture to a PopoverNavigation whose two actions only append to steps. It then builds a
 * PopoverRootView, and each test drives its mainScreen() by setting model values. notice() is
 * non-null only while the body is a PopoverNoticeView, which tells the notice screens apart from
 * the battery screen. The precedence tests build a MainScreen directly with an AnnouncementService
 * and a quit-flow source, and check that a quit flow comes first, then an announcement, then the
 * power source.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "core/settings/AnnouncementService.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ModelFixture.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "core/viewmodel/PopoverNotice.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSValue.h"
#include "core/settings/AppSettings.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSPowerGroupView.h"
#include "desktop/popover/BatteryScreen.h"
#include "desktop/popover/PopoverHeader.h"
#include "desktop/popover/PopoverPowerSection.h"
#include "desktop/popover/PopoverNoticeView.h"
#include "desktop/popover/PopoverRootView.h"
#include "support/QtTestApp.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

using Kind = PopoverScreenChoice::Kind;

class Screen : public ::testing::Test {
protected:
    // ensureApp must run before any widget is made. navigation is built before root because the
    // root view takes it by reference, and both are given the same fixture model.
    void SetUp() override {
        vantorel::testing::ensureApp();
        // The statistics action logs "stats" and openWindow logs the window id, so steps records
        // every way out of the screen in call order.
        navigation = std::make_unique<PopoverNavigation>(
            *f.model, PopoverNavigation::Actions{.writeStatsNavigation = [this](const auto&) { steps.push_back("stats"); },
                                                 .openWindow = [this](const std::string& id) { steps.push_back(id); }});
        // Empty services mean no announcements and no quit flow, so in these tests the header
        // alone picks the screen.
        root = std::make_unique<PopoverRootView>(*f.model, *navigation, MainScreen::Services{});
    }
    MainScreen& screen() { return root->mainScreen(); }
    // qobject_cast yields null when the body is any other widget, such as the BatteryScreen shown
    // on battery.
    PopoverNoticeView* notice() { return qobject_cast<PopoverNoticeView*>(screen().body()); }

    ModelFixture f;
    std::vector<std::string> steps;
    std::unique_ptr<PopoverNavigation> navigation;
    std::unique_ptr<PopoverRootView> root;
};

// A discharging header at 64 percent; tests copy it and change chargePercent to tell an in-place
// update from a replacement.
HeaderViewModel onBattery() {
    HeaderViewModel::OnBattery b;
    b.chargePercent = 64;
    b.dischargeWatts = 9;
    b.timeToEmptyMinutes = 190;
    b.timeToEmpty = "3 hr 10 min";
    b.sessionMinutes = 30;
    return HeaderViewModel::onBattery(b);
}

} // namespace

TEST_F(Screen, StatesWithoutFiguresShowTheirFixedHeaderOverTheirNotice) {
    const struct {
        HeaderViewModel header;
        Kind kind;
        PopoverHeaderModel headerModel;
        std::string noticeTitle;
    } cases[] = {
        {HeaderViewModel::undefined(), Kind::reading, PopoverHeaderModel::reading(), Strings::readingBatteryTitle()},
        {HeaderViewModel::noBattery(), Kind::noBattery, PopoverHeaderModel::noBattery(), Strings::noticeDesktopTitle()},
        {HeaderViewModel::noEnergyCounter(), Kind::noEnergyCounter, PopoverHeaderModel::noEnergyCounter(),
         Strings::noticeNoCounterTitle()},
    };
    // The cases run in sequence on one screen, so each case also checks the switch away from the
    // previous state.
    for (const auto& c : cases) {
        f.model->header().set(c.header);
        EXPECT_EQ(screen().kind(), c.kind);
        EXPECT_EQ(screen().header().model(), c.headerModel);
        ASSERT_NE(notice(), nullptr);
        EXPECT_EQ(notice()->notice().title, c.noticeTitle);
    }
}

TEST_F(Screen, APowerSourceChangeReplacesTheScreenAndAnUpdateKeepsIt) {
    f.model->header().set(onBattery());
    EXPECT_EQ(screen().kind(), Kind::battery);
    EXPECT_EQ(screen().header().hero().config().number, QStringLiteral("64"));
    EXPECT_EQ(notice(), nullptr);

    // Still on battery but at 63 percent: the kind stays battery and the hero follows, which is
    // the update that keeps the screen.
    auto next = onBattery();
    std::get<HeaderViewModel::OnBattery>(next.state).chargePercent = 63;
    f.model->header().set(next);
    EXPECT_EQ(screen().kind(), Kind::battery);
    EXPECT_EQ(screen().header().hero().config().number, QStringLiteral("63"));

    // A different power source swaps the body for a notice.
    f.model->header().set(HeaderViewModel::noBattery());
    ASSERT_NE(notice(), nullptr);
}

TEST_F(Screen, OnBatteryTheListUpdatesTheScreenInPlaceAndTheGroupsOpenThroughTheSettings) {
    f.model->header().set(onBattery());
    // Kept so the body can be compared after the list arrives, showing that the list does not
    // rebuild the screen.
    auto* battery = qobject_cast<BatteryScreen*>(screen().body());
    ASSERT_NE(battery, nullptr);

    // One running application at 2.2 W and a hardware group at 5 W. The applications group prints
    // 2.2 W as "2.0", the nearest half watt.
    ConsumptionViewModel list;
    ConsumptionViewModel::Group editor;
    editor.id = editor.name = "editor";
    editor.watts = 2.2;
    editor.consumedFraction = 0.3;
    editor.isRunning = editor.isActive = true;
    ConsumptionViewModel::Group screenAndSystem = editor;
    screenAndSystem.id = "hardware";
    screenAndSystem.watts = 5;
    screenAndSystem.isHardware = true;
    list.kind.grouped = {editor, screenAndSystem};
    f.model->consumption().set(list);
    EXPECT_EQ(screen().body(), battery);
    auto* apps = battery->groups()->appsGroup();
    EXPECT_EQ(apps->group().value, "2.0");
    // The starting value is read rather than assumed, so the test holds whichever way the
    // fixture's setting begins.
    const bool was = f.settings.appsExpanded.get();
    EXPECT_EQ(apps->group().isExpanded, was);

    // The head's tap writes the setting through, and the group follows it.
    qobject_cast<DSAppRowView*>(apps->head()->rowAt(0))->trigger();
    EXPECT_EQ(f.settings.appsExpanded.get(), !was);
    // The toggle is persisted under this key as well as in the in-memory setting.
    EXPECT_EQ(f.prefs.getBool("vantorel.appsExpanded"), !was);
    EXPECT_EQ(battery->groups()->appsGroup()->group().isAttached(), !was);
    const bool restWas = f.settings.systemExpanded.get();
    qobject_cast<DSAppRowView*>(battery->groups()->restGroup()->head()->rowAt(0))->trigger();
    EXPECT_EQ(f.prefs.getBool("vantorel.systemExpanded"), !restWas);
    EXPECT_EQ(battery->groups()->restGroup()->group().isExpanded, !restWas);
    // Lets queued work from the taps run before the row tap below.
    QApplication::processEvents();

    // Its rows lead to the application's page.
    qobject_cast<DSAppRowView*>(battery->groups()->appList()->rowAt(0))->trigger();
    // The row tap goes through the same statistics path as the notice link below. The write logs
    // "stats" and the window opened is "stats", hence two entries.
    EXPECT_EQ(steps, (std::vector<std::string>{"stats", "stats"}));
    QApplication::processEvents();
}

TEST_F(Screen, TheNoticeLinkAndTheGearLeaveThroughTheNavigation) {
    f.model->header().set(HeaderViewModel::noBattery());
    ASSERT_NE(notice(), nullptr);
    const auto buttons = notice()->findChildren<DSButton*>();
    // The no-battery notice has exactly one button, the all-statistics link.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text().toStdString(), Strings::popoverAllStats());
    buttons[0]->click();
    EXPECT_EQ(steps, (std::vector<std::string>{"stats", "stats"})); // the request, then the window

    steps.clear();
    // A topic is set first so that the gear's entry can be seen to clear it.
    f.model->methodologyTopic().set(MethodologyTopic::watts);
    // The gear menu's first action opens the "settings" window.
    screen().header().gear().menu().actions().front()->trigger();
    EXPECT_EQ(steps, (std::vector<std::string>{"settings"}));
    EXPECT_EQ(f.model->methodologyTopic().get(), std::nullopt);
}

TEST(PopoverNoticeFactories, TheMeasuringStatesHaveAFootLinkOnlyWithAStatisticsAction) {
    // A default-constructed std::function is empty, and the factories treat it as no statistics
    // action.
    const std::function<void()> none;
    for (const auto& notice : {PopoverNotice::noBattery(none), PopoverNotice::noEnergyCounter(none),
                               PopoverNotice::reading(none)}) {
        EXPECT_FALSE(notice.footLink.has_value()) << notice.title;
        EXPECT_TRUE(notice.actions.empty());
        EXPECT_EQ(notice.labelTone, PopoverNotice::Tone::neutral);
        EXPECT_EQ(notice.width, 320);
    }
    int opened = 0;
    // With a real handler the reading notice gains a foot link that calls it; opened counts the
    // calls.
    const auto reading = PopoverNotice::reading([&] { ++opened; });
    EXPECT_EQ(reading.label, Strings::readingBatteryLabel());
    EXPECT_FALSE(reading.detail.has_value());
    ASSERT_TRUE(reading.footLink.has_value());
    reading.footLink->handler();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(PopoverNotice::noBattery(none).detail, Strings::noBatteryDetail());
}

TEST(ScreenPrecedence, AQuitFlowWinsOverAnAnnouncementWhichWinsOverThePowerSource) {
    vantorel::testing::ensureApp();
    ModelFixture f;
    AnnouncementService announcements(f.prefs);
    // A stored recovery time gives the service an announcement to show. It surfaces as the history
    // notice once the quit flow ends.
    f.prefs.setString(AnnouncementService::recoveredAtKey, "2025-03-01T00:00:00Z");
    // quitFlow returns this optional through a reference capture, so resetting it in
    // dismissQuitFlow makes the next choice see no flow.
    std::optional<QuitFlow> flow = QuitFlow::refused("Firefox");
    std::vector<std::string> calls;
    // No navigation actions are given, because these tests never leave the screen.
    PopoverNavigation navigation(*f.model, {});
    MainScreen screen(*f.model, navigation,
                      {.announcements = &announcements,
                       .quitFlow = [&] { return flow; },
                       .quitActions = {.dismissQuitFlow = [&] {
                           calls.push_back("dismiss");
                           flow.reset();
                       }}});
    f.model->header().set(HeaderViewModel::noBattery());
    EXPECT_EQ(screen.kind(), Kind::quitFlow);
    // The quit flow sits under the fixed header of the state without figures.
    EXPECT_EQ(screen.header().model(), PopoverHeaderModel::noBattery());
    auto* notice = qobject_cast<PopoverNoticeView*>(screen.body());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->notice().title, Strings::quitFlowRefusedTitle());

    // "Back to the list" ends the flow; the announcement is next.
    notice->notice().actions.back().handler();
    screen.refresh();
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss"}));
    EXPECT_EQ(screen.kind(), Kind::announcement);
    notice = qobject_cast<PopoverNoticeView*>(screen.body());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->notice().title, Strings::noticeHistoryTitle());

    // Dismissing it with its own button raises the service's revision: the
    // screen chooses again by itself, and the pressed button outlives the press.
    const auto buttons = notice->findChildren<DSButton*>();
    // The history notice has two buttons, and the last one dismisses it.
    ASSERT_EQ(buttons.size(), 2);
    buttons.back()->click();
    EXPECT_EQ(screen.kind(), Kind::noBattery);
    // Runs the deferred deletion of the replaced notice while the screen and the service are still
    // alive.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A store kept in memory at start: the popover says so and why, never that
// the history was damaged; "Later" puts it away for this run.
TEST(ScreenPrecedence, AStoreKeptInMemoryShowsItsNoticeUntilPutAway) {
    vantorel::testing::ensureApp();
    ModelFixture f;
    // The store source reports a full disk, which gives the service its memory notice.
    std::optional<StoreUnavailable> store = StoreUnavailable::diskFull;
    AnnouncementService announcements(f.prefs, [&] { return store; });
    PopoverNavigation navigation(*f.model, {});
    MainScreen screen(*f.model, navigation, {.announcements = &announcements});
    f.model->header().set(HeaderViewModel::noBattery());
    EXPECT_EQ(screen.kind(), Kind::announcement);
    auto* notice = qobject_cast<PopoverNoticeView*>(screen.body());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->notice().title, Strings::noticeMemoryTitle());
    EXPECT_EQ(notice->notice().detail, Strings::noticeMemoryFull());
    EXPECT_NE(notice->notice().title, Strings::noticeHistoryTitle());
    const auto buttons = notice->findChildren<DSButton*>();
    // There is one button only, the one that puts the notice away.
    ASSERT_EQ(buttons.size(), 1);
    buttons.back()->click();
    EXPECT_EQ(screen.kind(), Kind::noBattery);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
