#include <gtest/gtest.h>

#include <QApplication>

#include "desktop/design/DSAdapterFlowBlockView.h"
#include "desktop/design/DSPowerBarView.h"

using namespace vantorel;

namespace {
void ensureApp() {
    static int argc = 1;
    static char name[] = "test_desktop_design";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}
} // namespace

TEST(AdapterFlow, DrawsTheBlocksPowerBarAndFollowsChanges) {
    ensureApp();
    const DSAdapterFlowBlock normal{96, "USB-C", 45, 30, 2};
    DSAdapterFlowBlockView view(normal);
    EXPECT_EQ(view.powerBar()->bar(), normal.powerBar());
    const DSAdapterFlowBlock deficit{30, "USB-C", 20, 35, 2};
    view.setBlock(deficit);
    EXPECT_EQ(view.block(), deficit);
    EXPECT_EQ(view.powerBar()->bar(), deficit.powerBar());
    EXPECT_EQ(view.powerBar()->bar().caption, std::nullopt) << "no adapter name in a deficit";
}
