/*
 * Checks that DSAdapterFlowBlockView builds its power bar from the block it is given, both at
 * construction and after setBlock, and that a click on the info dot in the bar's head calls the
 * callback passed to the constructor.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "desktop/design/DSAdapterFlowBlockView.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSPowerBarView.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {
using vantorel::testing::ensureApp;
} // namespace

TEST(AdapterFlow, DrawsTheBlocksPowerBarAndFollowsChanges) {
    ensureApp();
    const DSAdapterFlowBlock normal{96, "USB-C", 45, 30, 2};
    DSAdapterFlowBlockView view(normal);
    // The view's bar must equal the block's own powerBar(), so the block alone decides what the
    // bar shows.
    EXPECT_EQ(view.powerBar()->bar(), normal.powerBar());
    const DSAdapterFlowBlock deficit{30, "USB-C", 20, 35, 2};
    // setBlock must rebuild the bar too, and not just store the new block.
    view.setBlock(deficit);
    EXPECT_EQ(view.block(), deficit);
    EXPECT_EQ(view.powerBar()->bar(), deficit.powerBar());
    EXPECT_EQ(view.powerBar()->bar().caption, std::nullopt) << "no adapter name in a deficit";
}

TEST(AdapterFlow, TheHeadsInfoDotOpensTheExplanation) {
    ensureApp();
    int opened = 0;
    // The third constructor argument is the callback that the info dot calls.
    DSAdapterFlowBlockView view(DSAdapterFlowBlock{96, "USB-C", 45, 30, 2}, nullptr, [&] { ++opened; });
    auto* dot = view.powerBar()->head()->infoDot();
    ASSERT_NE(dot, nullptr);
    const QPointF at(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, dot->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, dot->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The press and release go straight to the dot without a shown window, and exactly one call is
    // expected from the pair.
    QApplication::sendEvent(dot, &press);
    QApplication::sendEvent(dot, &release);
    EXPECT_EQ(opened, 1);
}
