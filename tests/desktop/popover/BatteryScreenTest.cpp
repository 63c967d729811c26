/*
 * Widget tests for BatteryScreen, built from Inputs and an Actions set. The helpers build app and
 * hardware groups, a QuitApp recommendation and Actions whose callbacks append readable strings to
 * a Log. Each test can therefore check which callback fired and in what order. The tests cover the
 * layout inside the padding, the promise line drawn from the header's time to empty, the routing
 * of every link, the collapsed section of hidden apps, and setInputs updating widgets in place
 * rather than rebuilding them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>

#include "core/text/Strings.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSDisclosureSectionView.h"
#include "desktop/design/DSDrawNowBlockView.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSPowerGroupView.h"
#include "desktop/design/DSPromiseLineView.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/popover/BatteryScreen.h"
#include "desktop/popover/PopoverBody.h"
#include "desktop/popover/PopoverPowerSection.h"
#include "desktop/popover/RecommendationCard.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using Group = ConsumptionViewModel::Group;

// A press and then a release are sent synchronously to the widget at local point (3, 3), so no
// shown window or event loop is needed. The point is small enough to fall inside tiny targets such
// as the info dot.
void clickAt(QWidget* w) {
    const QPointF at(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Passing hidden gives a consumed fraction of 0 instead of 0.1. Every group built here is running
// and active, and its name equals its id.
Group app(std::string id, double watts, bool hidden = false) {
    Group g;
    g.id = id;
    g.name = id;
    g.watts = watts;
    g.consumedFraction = hidden ? 0 : 0.1;
    g.isRunning = g.isActive = true;
    return g;
}

// The hardware group is built on app() and then marked as hardware with half of the consumption.
Group hardware(double watts) {
    Group g = app("hardware", watts);
    g.isHardware = true;
    g.consumedFraction = 0.5;
    return g;
}

// The stretchLow of 0.05 is what the promise test turns into the extra three minutes.
Recommendation quit() {
    return {Recommendation::QuitApp{.groupID = "editor", .name = "Editor", .watts = 2, .stretchLow = 0.05}};
}

struct Log {
    std::vector<std::string> calls;
    void operator()(std::string s) { calls.push_back(std::move(s)); }
};

// Every lambda captures the Log by reference, so the Log must outlive the screen; here it is a
// fixture member. Methodology topics are spelled out, and any other topic logs "methodology
// other".
BatteryScreen::Actions actions(Log& log) {
    return {.onQuit = [&log](const std::string& id) { log("quit " + id); },
            .onOpenDetail = [&log](const std::string& id) { log("detail " + id); },
            .onOpenStats = [&log] { log("stats"); },
            .onOpenMethodology =
                [&log](MethodologyTopic t) {
                    log(t == MethodologyTopic::watts     ? "methodology watts"
                        : t == MethodologyTopic::minutes ? "methodology minutes"
                        : t == MethodologyTopic::system  ? "methodology system"
                                                         : "methodology other");
                },
            .onUnhide = [&log](const std::string& id) { log("unhide " + id); },
            .onToggleApps = [&log] { log("toggle apps"); },
            .onToggleSystem = [&log] { log("toggle system"); }};
}

// Editor at 2 W, player at 1.2 W and hardware at 5 W give a machine draw of 8.2 W. The two apps
// alone make a 3.2 W pool.
BatteryScreen::Inputs inputs() {
    BatteryScreen::Inputs in;
    in.header.timeToEmptyMinutes = 60;
    in.consumption.kind.grouped = {app("editor", 2), app("player", 1.2), hardware(5)};
    in.recommendation = quit();
    return in;
}

class Battery : public ::testing::Test {
protected:
    // A QApplication must exist before any widget is built.
    void SetUp() override { vantorel::testing::ensureApp(); }
    Log log;
};

} // namespace

// WA_DontShowOnScreen lets show() run the layout without mapping a window, and processEvents
// applies it. Vertical order is compared in body coordinates, which is why the card's position is
// mapped into the body.
TEST_F(Battery, TheBodyStacksBarCardGroupsAndFooterInsideThePadding) {
    BatteryScreen screen(inputs(), actions(log));
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(320, screen.sizeHint().height());
    screen.show();
    QApplication::processEvents();
    EXPECT_EQ(screen.body()->geometry().topLeft(), QPoint(BatteryScreen::padding, BatteryScreen::padding));
    EXPECT_EQ(screen.body()->width(), 320 - 2 * BatteryScreen::padding);
    EXPECT_EQ(screen.body()->bar(), screen.bar());
    // 2 + 1.2 + 5 = 8.2 W, so hardware counts toward the machine's draw.
    EXPECT_DOUBLE_EQ(screen.bar()->block().machineWatts, 8.2);
    // Only the two apps count in the pool: 2 + 1.2 = 3.2 W.
    EXPECT_DOUBLE_EQ(screen.bar()->block().poolWatts, 3.2);
    EXPECT_LT(screen.bar()->y(), screen.card()->mapTo(screen.body(), QPoint()).y());
    EXPECT_LT(screen.card()->mapTo(screen.body(), QPoint()).y(), screen.groups()->y());
    EXPECT_EQ(screen.hiddenSection(), nullptr); // nothing hidden: the footer ends with the link

}

// Pinning the locale keeps the duration formatting stable. Non-breaking spaces are turned into
// plain ones before the text is compared.
TEST_F(Battery, TheCardPromisesFromTheHeadersTimeToEmpty) {
    ScopedLocale pin({"en_US", "UTC"});
    // A stretch of 5 % on one hour gains exactly the three minutes that make it worth showing.
    BatteryScreen screen(inputs(), actions(log));
    ASSERT_NE(screen.card()->promise(), nullptr);
    EXPECT_EQ(screen.card()->promise()->plainText().replace(QChar(0x00A0), QLatin1Char(' ')).toStdString(),
              Strings::appNowPromiseLead() + " 1 hr \u2192 1 hr, 3 min");

    auto in = inputs();
    // 59 min × 1.05 = 61.95 min gains only 2.95 min, which is under the three minutes needed, so
    // no promise is shown. With no time to empty there is none either.
    in.header.timeToEmptyMinutes = 59;
    screen.setInputs(in);
    EXPECT_EQ(screen.card()->promise(), nullptr);
    in.header.timeToEmptyMinutes.reset();
    screen.setInputs(in);
    EXPECT_EQ(screen.card()->promise(), nullptr);
}

// The log order follows the click order. The stats link comes first, then the card's quit and
// detail buttons, then the bar's info dot (watts) and the promise's dot (minutes). Last come the
// head rows of the apps group and the system group, which toggle them.
TEST_F(Battery, EveryLinkLeavesThroughItsAction) {
    BatteryScreen screen(inputs(), actions(log));
    screen.statsLink()->click();
    const auto buttons = screen.card()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    qobject_cast<DSButton*>(buttons[0])->click();
    qobject_cast<DSButton*>(buttons[1])->click();
    clickAt(screen.bar()->findChild<DSInfoDot*>());
    clickAt(screen.card()->promise()->dot());
    qobject_cast<DSAppRowView*>(screen.groups()->appsGroup()->head()->rowAt(0))->trigger();
    qobject_cast<DSAppRowView*>(screen.groups()->restGroup()->head()->rowAt(0))->trigger();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"stats", "quit editor", "detail editor", "methodology watts",
                                                   "methodology minutes", "toggle apps", "toggle system"}));
}

// The hidden section starts collapsed and counts its apps in its title. Its rows keep the order
// given: triggering row 1 unhides "chat".
TEST_F(Battery, HiddenAppsListInACollapsedSectionAndComeBackOneByOne) {
    auto in = inputs();
    Group a = app("mail", 0.4), b = app("chat", 0.3);
    in.hiddenGroups = {a, b};
    BatteryScreen screen(in, actions(log));
    ASSERT_NE(screen.hiddenSection(), nullptr);
    EXPECT_EQ(screen.hiddenSection()->titleLabel()->text().toStdString(), Strings::popoverHiddenApps(2));
    EXPECT_FALSE(screen.hiddenSection()->isExpanded());
    screen.hiddenSection()->setExpanded(true);

    auto* list = qobject_cast<DSAppListView*>(screen.hiddenSection()->content());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Hidden rows are dimmed and offer only Unhide, with no value and no chevron.
        const auto row = qobject_cast<DSAppRowView*>(list->rowAt(i))->row();
        EXPECT_EQ(row.actionTitle, Strings::actionUnhide());
        EXPECT_TRUE(row.isDimmed);
        EXPECT_EQ(row.chevron(true), std::nullopt);
        EXPECT_EQ(row.value, std::nullopt);
    }
    qobject_cast<DSAppRowView*>(list->rowAt(1))->trigger();
    EXPECT_EQ(log.calls, std::vector<std::string>{"unhide chat"});

    // Dropping one app updates the same section, leaving it expanded with a count of 1. An empty
    // list removes the section entirely.
    in.hiddenGroups = {a};
    screen.setInputs(in);
    QApplication::processEvents();
    ASSERT_NE(screen.hiddenSection(), nullptr);
    EXPECT_EQ(screen.hiddenSection()->titleLabel()->text().toStdString(), Strings::popoverHiddenApps(1));
    EXPECT_TRUE(screen.hiddenSection()->isExpanded()); // still open as the user left it

    in.hiddenGroups = {};
    screen.setInputs(in);
    EXPECT_EQ(screen.hiddenSection(), nullptr);
}

// setInputs keeps the groups widget, and the card is replaced only when its content changes.
TEST_F(Battery, NewInputsUpdateTheScreenInPlace) {
    BatteryScreen screen(inputs(), actions(log));
    auto* card = screen.card();
    auto* groups = screen.groups();

    // Same card, new figures: only the bar and the groups change.
    auto in = inputs();
    // Raising hardware to 6 W makes the machine draw 2 + 1.2 + 6 = 9.2 W.
    in.consumption.kind.grouped = {app("editor", 2), app("player", 1.2), hardware(6)};
    in.header.timeToEmptyMinutes = 60;
    in.appsExpanded = true;
    screen.setInputs(in);
    EXPECT_EQ(screen.groups(), groups);
    EXPECT_DOUBLE_EQ(screen.bar()->block().machineWatts, 9.2);
    EXPECT_TRUE(groups->appsGroup()->group().isAttached());
    EXPECT_NE(screen.card(), card); // the machine's draw is part of the card

    // Nothing drawn at all: the groups go, the bar and the card stay.
    in.consumption.kind.grouped = {app("editor", 0), hardware(0)};
    in.recommendation = {Recommendation::StillMeasuring{}};
    screen.setInputs(in);
    EXPECT_TRUE(screen.groups()->drawsNothing());
    EXPECT_EQ(screen.card()->content().card.title, Strings::popoverMeasuringTitle());
}
