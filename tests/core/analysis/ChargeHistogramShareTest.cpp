/*
 * Checks that topBandShare is the last bucket over the total, 400 of 1000 giving 0.4, and 0 when
 * empty or all zero.
 */
#include <gtest/gtest.h>

#include "core/domain/ChargeHistogram.h"

using namespace vantorel;

TEST(ChargeHistogram, TopBandShare) {
    EXPECT_DOUBLE_EQ((ChargeHistogram{{100, 200, 300, 400}}.topBandShare()), 0.4);
    EXPECT_DOUBLE_EQ((ChargeHistogram{{}}.topBandShare()), 0);
    EXPECT_DOUBLE_EQ((ChargeHistogram{{0, 0, 0, 0}}.topBandShare()), 0);
    EXPECT_DOUBLE_EQ((ChargeHistogram{{0, 0, 0, 7}}.topBandShare()), 1);
}
