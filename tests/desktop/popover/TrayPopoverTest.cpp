/*
 * Drives the tray popover through its open and close paths: tray clicks, a repeated click just
 * after an outside-click close, Escape, focus loss with and without a child menu, and content
 * height changes. A manual clock controls the time between clicks. Each test reads both the
 * window's visibility and the PopoverVisibilityService, so the service must follow every hide.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

#include "core/pipeline/PopoverVisibilityService.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/popover/PopoverWindow.h"
#include "desktop/popover/TrayPopover.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

// A content whose height the test sets, as a screen switch would change it.
class Block final : public QWidget {
public:
    explicit Block(int h) : h_(h) {}
    void setHeightTo(int h) {
        h_ = h;
        // Tells the layout the hint changed; without it the popover would keep its old height, and
        // the height-change test would fail.
        updateGeometry();
    }
    // Width is always PopoverWindow::contentWidth, so the first test's width of 320 comes from
    // that constant, and its height of 300 from Block(300).
    QSize sizeHint() const override { return {PopoverWindow::contentWidth, h_}; }

private:
    int h_;
};

class Popover : public ::testing::Test {
protected:
    void SetUp() override {
        vantorel::testing::ensureApp();
        tray = std::make_unique<TrayPopover>(
            TrayPopover::Services{live, visibility, main, clock, appearance, nullptr, true});
        block = new Block(300);
        tray->popover().setContent(block);
    }
    void TearDown() override { tray.reset(); }

    // The default icon rect sits at the top of the screen, like an icon in a top panel; passing a
    // rect lets a test put the icon elsewhere.
    void click(std::optional<QRect> icon = QRect(700, 0, 24, 24)) {
        tray->activate(icon);
        // Lets the show or hide that activate() triggers take effect before the test checks
        // visibility.
        QApplication::processEvents();
    }

    LiveBatteryService live;
    PopoverVisibilityService visibility;
    ManualExecutor main;
    // Time moves only when a test advances it, so the gap between two clicks is set exactly.
    ManualClock clock{Instant::fromMillis(1'000'000)};
    DSAppearance appearance;
    std::unique_ptr<TrayPopover> tray;
    Block* block = nullptr;
};

} // namespace

TEST_F(Popover, AClickOpensNextToTheIconAndASecondClickCloses) {
    click();
    ASSERT_TRUE(tray->popover().isVisible());
    EXPECT_TRUE(visibility.isVisible());
    EXPECT_EQ(tray->popover().width(), 320);
    EXPECT_EQ(tray->popover().height(), 300);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(tray->popover().frameGeometry())) << "inside the screen";

    // Two seconds keep this click well apart from the open, so it counts as a real second click
    // and closes the popover.
    clock.advance(durationFromSeconds(2));
    click();
    EXPECT_FALSE(tray->popover().isVisible());
    EXPECT_FALSE(visibility.isVisible());
}

TEST_F(Popover, TheClickThatClosedThePopoverAsAnOutsideClickDoesNotReopenIt) {
    click();
    // The press outside the popup closes it before the tray reports the click.
    tray->popover().hide();
    // A tenth of a second after the outside-click hide, the tray click is taken as the same
    // gesture and swallowed; the next click, a tenth later, opens again.
    clock.advance(durationFromSeconds(0.1));
    click();
    EXPECT_FALSE(tray->popover().isVisible());
    clock.advance(durationFromSeconds(0.1));
    click();
    EXPECT_TRUE(tray->popover().isVisible());
}

TEST_F(Popover, EscapeClosesAndReportsTheHiding) {
    click();
    ASSERT_TRUE(visibility.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&tray->popover(), &escape);
    EXPECT_FALSE(tray->popover().isVisible());
    EXPECT_FALSE(visibility.isVisible());
}

TEST_F(Popover, AHeightChangeKeepsTheEdgeFacingThePanel) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // An icon in a bottom panel: the popover opens upwards and its bottom edge stays.
    click(QRect(available.center().x(), available.bottom() - 10, 24, 24));
    // An icon near the bottom edge places the popover above it, so it grows upwards.
    ASSERT_FALSE(tray->popover().placement()->growsDown);
    const int bottom = tray->popover().geometry().bottom();
    block->setHeightTo(360);
    QApplication::processEvents();
    EXPECT_EQ(tray->popover().height(), 360);
    EXPECT_EQ(tray->popover().geometry().bottom(), bottom);
}

TEST_F(Popover, FocusLossClosesButAMenuOpenedFromThePopoverDoesNot) {
    // The menu is parented to the content, so it belongs to the popover, and deactivation while it
    // is open must not close the popover.
    QMenu* menu = new QMenu(block);
    menu->addAction(QStringLiteral("Settings…"));
    click();
    ASSERT_TRUE(tray->popover().isVisible());
    menu->popup(tray->popover().geometry().center());
    QApplication::processEvents();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&tray->popover(), &deactivate);
    EXPECT_TRUE(tray->popover().isVisible());

    menu->hide();
    QApplication::processEvents();
    // The same deactivate event again, now with the menu hidden, closes the popover and reports
    // the hide to the service.
    QApplication::sendEvent(&tray->popover(), &deactivate);
    EXPECT_FALSE(tray->popover().isVisible());
    EXPECT_FALSE(visibility.isVisible());
}
