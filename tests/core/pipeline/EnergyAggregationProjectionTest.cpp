#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AggregationTestSupport.h"

using namespace vantorel;
using namespace vantorel::testing_aggregation;
using T = EnergyAggregationServiceTestAccess;

namespace {
const double notANumber = std::nan("");
const double kInfinite = std::numeric_limits<double>::infinity();

EnergyAggregationService service() {
    return EnergyAggregationService(std::make_shared<RecordingGrouping>(),
                                    [](const std::vector<std::string>&, const std::vector<std::int32_t>&) {
                                        return true;
                                    });
}

// Raw CPU energy in one 90 s window of a 10 W window with chip counters off,
// for the given watts at floor f: watts x hours / managedFraction(10, f).
double rawWh(double watts, double floor) { return watts * 90 / 3600 / ((10 - floor) / 10); }
} // namespace

TEST(AggregationProjection, StretchFactor) {
    const auto s = service();
    struct Case {
        double systemW, processW, floor;
        std::optional<double> expected;
    };
    for (const auto& c : {
             Case{10, 4, 7.5, 1.0 / 3},      // remaining 7.5 W
             Case{10, 1, 4.5, 1.0 / 9},      // remaining 9 W
             Case{10, 2, 9.5, 1.0 / 9},      // the floor counts at most 9 W
             Case{10, 12, 7.5, 1.0 / 3},     // more than the machine still leaves the floor
             Case{2, 1, 0.5, 1.0},           // the smallest machine draw that counts
             Case{1.9, 1, 1, std::nullopt},  //
             Case{10, 0, 7.5, std::nullopt}, //
             Case{10, 1, -1, std::nullopt},  //
             Case{notANumber, 1, 7.5, std::nullopt}, Case{10, notANumber, 7.5, std::nullopt},
             Case{10, 1, notANumber, std::nullopt},
             Case{kInfinite, 1, 7.5, std::nullopt},
             // A floor of 0 and a process drawing the whole machine leave nothing: none, not infinity.
             Case{10, 10, 0, std::nullopt}, Case{10, 12, 0, std::nullopt},
         }) {
        const auto r = s.stretchFactor(c.systemW, c.processW, c.floor);
        ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.systemW << " " << c.processW << " " << c.floor;
        if (r) {
            EXPECT_NEAR(*r, *c.expected, 1e-12) << c.systemW << " " << c.processW << " " << c.floor;
        }
    }
}

TEST(AggregationProjection, CentralFloor) {
    struct Case {
        double low, high, expected;
    };
    for (const auto& c : {Case{4.5, 8.5, 7.5}, Case{8, 8.5, 8}, Case{3, 6, 6}, Case{7.5, 7.5, 7.5}})
        EXPECT_DOUBLE_EQ(T::centralFloor({c.low, c.high}), c.expected) << c.low << " " << c.high;
}

TEST(AggregationProjection, HorizonDrawOfTwoWindows) {
    // Floor 5 W: pool fraction 0.5; 2 W and 4 W of series energy.
    const std::vector<EnergyWindow> ws{window(1), window(2)};
    const auto b = T::baseMetrics(ws);
    ASSERT_TRUE(b);
    const T::SeriesSlots series{SeriesSample{rawWh(2, 5), 0}, SeriesSample{rawWh(4, 5), 0}};
    const BaseMetrics::Draw d = b->horizonDraw(series, 5);
    EXPECT_NEAR(d.watts, 3, 1e-12);
    // The deviation 1 W is raised to 0.68 x 3 = 2.04 W before dividing by the square root of 2.
    EXPECT_NEAR(d.low, 1.5575, 1e-4);
    EXPECT_NEAR(d.high, 4.4425, 1e-4);
    EXPECT_EQ(d.observations, 2);

    // A wide spread keeps its own deviation.
    const BaseMetrics::Draw wide = b->horizonDraw({SeriesSample{0, 0}, SeriesSample{rawWh(10, 5), 0}}, 5);
    EXPECT_NEAR(wide.watts, 5, 1e-12);
    EXPECT_NEAR(wide.high, 5 + 5 / std::sqrt(2.0), 1e-9);

    // A shorter series counts its missing slots as absent, drawing 0 W there.
    const BaseMetrics::Draw shorter = b->horizonDraw({SeriesSample{rawWh(4, 5), 0}}, 5);
    EXPECT_NEAR(shorter.watts, 2, 1e-12);
    EXPECT_EQ(shorter.observations, 1);
    EXPECT_EQ(b->horizonDraw({}, 5), BaseMetrics::Draw{});
}

TEST(AggregationProjection, ProjectedSavingNeedsTwoObservedHorizonWindows) {
    std::vector<EnergyWindow> ws{window(1), window(2), window(3)};
    ws[2].lastRemainingWh = 50; // 300 minutes at the recent 10 W
    const auto b = T::baseMetrics(ws);
    ASSERT_TRUE(b);
    const std::pair<double, double> floors{4.5, 8.5};
    EXPECT_FALSE(T::projectedSaving({std::nullopt, SeriesSample{0.5, 0}, std::nullopt}, *b, floors));
    EXPECT_FALSE(T::projectedSaving({SeriesSample{0.5, 0}}, *b, floors));

    const T::SeriesSlots series{SeriesSample{0.05, 0}, SeriesSample{0.05, 0}, SeriesSample{0.05, 0}};
    const auto p = T::projectedSaving(series, *b, floors);
    ASSERT_TRUE(p);
    // Pessimistic: the low draw at the high floor; optimistic: the high draw at the low floor.
    const auto atHigh = b->horizonDraw(series, 8.5), atLow = b->horizonDraw(series, 4.5);
    const double stretchA = 10 / std::max(std::min(9.0, 8.5), 10 - atHigh.low) - 1;
    const double stretchB = 10 / std::max(std::min(9.0, 4.5), 10 - atLow.high) - 1;
    EXPECT_NEAR(atHigh.watts, 2 * 0.15, 1e-12);
    EXPECT_NEAR(atLow.watts, 2 * 0.55, 1e-12);
    EXPECT_NEAR(p->savedMinutes, 300 * stretchA, 1e-9);
    EXPECT_NEAR(p->savedMinutesHigh, 300 * stretchB, 1e-9);
    EXPECT_NEAR(p->stretchLow, stretchA, 1e-12);
    EXPECT_NEAR(p->stretchHigh, stretchB, 1e-12);
    EXPECT_LT(p->savedMinutes, p->savedMinutesHigh);

    // No battery time, or a machine under 2 W: no projection.
    ws[2].lastRemainingWh = 0;
    EXPECT_FALSE(T::projectedSaving(series, *T::baseMetrics(ws), floors));
    std::vector<EnergyWindow> quiet{window(1, 1.5), window(2, 1.5), window(3, 1.5)};
    quiet[2].lastRemainingWh = 50;
    EXPECT_FALSE(T::projectedSaving(series, *T::baseMetrics(quiet), floors));
}

TEST(AggregationProjection, HorizonMinutes) {
    const auto s = service();
    std::vector<EnergyWindow> five;
    for (int i = 0; i < 7; ++i) five.push_back(window(i));
    // Seven windows: the fifth from the end lies exactly 360 s before the newest and is included.
    EXPECT_DOUBLE_EQ(s.horizonMinutes(five), 7.5);
    EXPECT_DOUBLE_EQ(s.horizonMinutes({}), 0);

    std::vector<EnergyWindow> unusable = five;
    for (auto& w : unusable) w.isMeasurementValid = false;
    EXPECT_DOUBLE_EQ(s.horizonMinutes(unusable), 0);

    // Unusable windows are not counted, and a short usable one counts its own seconds.
    five[5].durationSeconds = 10;
    five[6] = window(6, 10, 45);
    EXPECT_DOUBLE_EQ(s.horizonMinutes(five), (90 * 3 + 45) / 60.0);
}

TEST(AggregationProjection, SeriesAndTheirMerge) {
    std::vector<EnergyWindow> ws{window(1), window(2), window(3)};
    ws[0].processEnergyList = {process("com.example.editor", 1, 0.1, 0.01), process("com.example.editor", 2, 0.2)};
    ws[2].processEnergyList = {process("com.example.helper", 3, 0.3), process("com.example.editor", 1, 0)};
    const auto series = T::makeSeries(ws);
    ASSERT_EQ(series.size(), 2u);
    const auto& editor = series.at("com.example.editor");
    ASSERT_EQ(editor.size(), 3u);
    EXPECT_EQ(editor[0], (SeriesSample{0.1 + 0.2, 0.01}));
    EXPECT_FALSE(editor[1]);
    EXPECT_EQ(editor[2], (SeriesSample{0, 0})); // present with nothing drawn

    const auto merged = T::mergeSeries({"com.example.editor", "com.example.helper", "unknown"}, series, 3);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0], (SeriesSample{0.1 + 0.2, 0.01}));
    EXPECT_FALSE(merged[1]);
    EXPECT_EQ(merged[2], (SeriesSample{0.3, 0}));
    EXPECT_EQ(T::mergeSeries({"com.example.helper"}, series, 2), (T::SeriesSlots{std::nullopt, std::nullopt}));
}

TEST(AggregationProjection, DisplayNamesOfProcesses) {
    struct Case {
        std::optional<std::string> bundleID;
        std::string path, expected;
    };
    for (const auto& c : {Case{"com.apple.finder", "/x", "finder"}, Case{std::nullopt, "/usr/bin/pmset", "pmset"},
                          Case{"tool", "/x", "tool"}, Case{"com.example.", "/x", ""},
                          Case{std::nullopt, "/usr/lib/", "lib"}, Case{std::nullopt, "", ""}}) {
        ProcessEnergy p;
        p.bundleID = c.bundleID;
        p.path = c.path;
        EXPECT_EQ(T::deriveName(p), c.expected) << c.path;
    }
}

TEST(AggregationProjection, GroupEnergyOverEveryWindow) {
    const auto s = service();
    std::vector<EnergyWindow> ws{window(1), window(2)};
    ws[0].processEnergyList = {process("com.example.editor", 1, 0.1)};
    ws[1].processEnergyList = {process("com.example.editor", 1, 0.2), process("/usr/bin/tool", 2, 0.4)};
    ws[1].isMeasurementValid = false; // every window counts here, usable or not
    EXPECT_NEAR(s.groupEnergyWh(ws, "b:com.example.editor"), 0.15, 1e-12);
    EXPECT_NEAR(s.groupEnergyWh(ws, "n:tool"), 0.2, 1e-12);
    EXPECT_EQ(s.groupEnergyWh(ws, "b:com.example.nothing"), 0);
    EXPECT_EQ(s.groupEnergyWh(ws, "com.example.editor"), 0); // a process key is not a group identifier
    EXPECT_EQ(s.groupEnergyWh({}, "com.example.editor"), 0);
}
