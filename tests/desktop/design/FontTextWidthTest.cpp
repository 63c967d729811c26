/*
 * Checks that FontTextWidth measures text: an empty string has zero width, and longer text is
 * wider. It also checks that PopoverHeaderModel picks its facts line by that measurement. For a
 * charging state on AC, the model offers three variants. At exactly the width of variant 0, that
 * variant fits. Half a pixel less falls back to variant 1, so a tie counts as fitting.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "core/domain/ChargingState.h"
#include "core/viewmodel/PopoverHeaderModel.h"
#include "desktop/design/FontTextWidth.h"
#include "support/QtTestApp.h"

using namespace vantorel;

TEST(FontTextWidth, FitsTheFactsLineToTheMeasuredWidth) {
    vantorel::testing::ensureApp();

    const FontTextWidth measure;
    EXPECT_EQ(measure.width(""), 0);
    EXPECT_GT(measure.width("Adapter 60 W"), measure.width("Adapter"));

    ChargingState s;
    s.chargePercent = 60;
    s.netWatts = 10;
    s.isMeterFresh = true;
    s.adapterWatts = 60;
    s.remainingWh = 40;
    const auto m = PopoverHeaderModel::onAC(s, 10, EnergyMode::low);
    const auto variants = m.factsVariants();
    ASSERT_EQ(variants.size(), 3u);
    // Just too narrow for all facts: the unplug-now fact gives way first.
    EXPECT_EQ(m.factsLine(measure.width(variants[0]) - 0.5, measure), variants[1]);
    EXPECT_EQ(m.factsLine(measure.width(variants[0]), measure), variants[0]);
}
