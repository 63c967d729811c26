/*
 * Tests how ChargeSeries::make turns energy windows into plotted segments: measured runs, gaps
 * labelled by what happened to the charge, the total measured time, and the lowest charge seen.
 * Windows default to 90 s, and results are compared by segment kinds or as whole series.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AnalysisFixtures.h"
#include "core/analysis/ChargeSeries.h"

using namespace vantorel;
using namespace vantorel::testing_support;
using K = ChargeSeries::Kind;

namespace {

// A window spans from its timestamp to timestamp plus durationSeconds, and its charge runs from
// first to last across that span.
EnergyWindow window(Instant start, double first, double last, double seconds = 90) {
    EnergyWindow w;
    w.id = start.identifier();
    w.timestamp = start;
    w.durationSeconds = seconds;
    w.firstChargePercent = first;
    w.lastChargePercent = last;
    return w;
}

std::vector<K> kinds(const ChargeSeries& s) {
    std::vector<K> out;
    for (const auto& seg : s.segments) out.push_back(seg.kind);
    return out;
}

} // namespace

TEST(ChargeSeries, OneWindowAndNone) {
    auto s = ChargeSeries::make({window(at(0), 80, 79)});
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].kind, K::measured);
    EXPECT_EQ(s.segments[0].points,
              (std::vector<ChargeSeries::Point>{{at(0), 80}, {at(90), 79}}));
    EXPECT_DOUBLE_EQ(s.measuredSeconds, 90);
    EXPECT_EQ(s.lowestPercent, 79);

    // A zero at either end drops the window, so no segments, no measured time and no lowest charge
    // remain.
    auto none = ChargeSeries::make({window(at(0), 0, 79), window(at(90), 80, 0)});
    EXPECT_TRUE(none.segments.empty());
    EXPECT_DOUBLE_EQ(none.measuredSeconds, 0);
    EXPECT_EQ(none.lowestPercent, std::nullopt);
}

TEST(ChargeSeries, GapsOverThreeHundredSecondsSplitRuns) {
    // The first window ends at 90 s, so a start at 390 s is a 300 s gap and joins the run with
    // four points; at 391 s it splits, and the gap segment runs flat at 79 from 90 s to 391 s.
    // Measured time is 90 s per window either way.
    auto joined = ChargeSeries::make({window(at(0), 80, 79), window(at(90 + 300), 79, 78)});
    EXPECT_EQ(kinds(joined), (std::vector<K>{K::measured}));
    EXPECT_EQ(joined.segments[0].points.size(), 4u);

    auto split = ChargeSeries::make({window(at(0), 80, 79), window(at(90 + 301), 79, 78)});
    EXPECT_EQ(kinds(split), (std::vector<K>{K::measured, K::unmeasured, K::measured}));
    // The gap segment joins the run ends without a break.
    EXPECT_EQ(split.segments[1].points,
              (std::vector<ChargeSeries::Point>{{at(90), 79}, {at(391), 79}}));
    EXPECT_DOUBLE_EQ(split.measuredSeconds, 180);
    EXPECT_EQ(split.lowestPercent, 78);
}

TEST(ChargeSeries, GapKinds) {
    // A rise of at least 2 points across a gap reads as mains, while a smaller rise or a drop
    // stays unmeasured; in the series the charge goes from 40 at 90 s to 42 at 3600 s.
    EXPECT_EQ(ChargeSeries::gapKind(40, 42), K::mains);
    EXPECT_EQ(ChargeSeries::gapKind(40, 41.9), K::unmeasured);
    EXPECT_EQ(ChargeSeries::gapKind(40, 35), K::unmeasured);
    auto s = ChargeSeries::make({window(at(0), 41, 40), window(at(3'600), 42, 41)});
    EXPECT_EQ(kinds(s), (std::vector<K>{K::measured, K::mains, K::measured}));
}

TEST(ChargeSeries, IgnoredWindowsNeitherBreakNorJoinAndOrderDoesNotMatter) {
    std::vector<EnergyWindow> windows{window(at(0), 80, 79), window(at(200), 0, 60), window(at(300), 79, 78),
                                      window(at(1'000), 78, 77)};
    // The zero-charge window at 200 s is skipped: the gap from 90 s to 300 s is 210 s and joins,
    // while 390 s to 1000 s is 610 s and splits.
    auto s = ChargeSeries::make(windows);
    EXPECT_EQ(kinds(s), (std::vector<K>{K::measured, K::unmeasured, K::measured}));
    EXPECT_EQ(s.lowestPercent, 77);
    std::reverse(windows.begin(), windows.end());
    EXPECT_EQ(ChargeSeries::make(windows), s);
}
