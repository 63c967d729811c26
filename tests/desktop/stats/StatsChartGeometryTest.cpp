/*
 * Checks the bar chart's geometry, once inside the stats window's session tab and once through
 * DSBarChartView directly. The session chart must keep one column per 15-minute step even where
 * buckets are missing, space its columns evenly and label every third one. An empty column must
 * not narrow the selection. Sweeps over sizes and values check that the ceiling and average labels
 * stay apart and off the average rule. They also check that axis labels keep at least 4 between
 * them with an even column stride. The pinned en_GB/Europe/Berlin locale makes the window's labels
 * local time.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/design/ClockFormatter.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/stats/StatsWindow.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

using stats_test::utc;
using vantorel::testing::ensureApp;

// Three hours after kFirst plus one more hour, so the twelve steps from kFirst all end before now.
const Instant kGeometryNow = utc("2025-03-12T17:00:00Z");
const Instant kFirst = utc("2025-03-12T13:00:00Z"); // 14:00 in Berlin

struct StatsChartGeometryTest : ::testing::Test {
    ScopedLocale pinned{LocaleContext("en_GB", "Europe/Berlin")};
    ManualClock clock{kGeometryNow};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    StatsNavigation navigation{stats, nullptr};

    void SetUp() override { ensureApp(); }
};

// A group named after its id, whose consumed fraction is watts over ten, for example 4 W gives
// 0.4.
ConsumptionViewModel::Group app(std::string id, double watts) {
    ConsumptionViewModel::Group g;
    g.id = id;
    g.name = std::move(id);
    g.watts = watts;
    g.consumedFraction = watts / 10;
    return g;
}

// Twelve 15-minute steps of a session; the buckets left out kept no
// measurement. Whichever they are, the session tab's chart keeps twelve
// columns and its date scale stays even.
TEST_F(StatsChartGeometryTest, TwelveBucketsWithTwoEmptyOnesKeepAnEvenAxis) {
    // Each set drops two buckets, in different places: at the start, in the middle, split apart,
    // and near the end.
    const std::set<int> missing[] = {{4, 7}, {1, 2}, {9, 10}, {5, 6}};
    for (const auto& gaps : missing) {
        SCOPED_TRACE(::testing::PrintToString(gaps));
        StatsSnapshot s;
        s.now = kGeometryNow;
        s.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 100, .dischargeWatts = 8});
        s.consumption.kind = ConsumptionViewModel::Kind::makeGrouped({app("Editor", 4), app("Browser", 2)});
        for (int i = 0; i < 12; ++i) {
            if (gaps.contains(i)) continue;
            // Bucket i covers kFirst+900i up to kFirst+900(i+1). appWh cycles through 0.5, 0.6,
            // 0.7 and 0.8, so only the dropped steps can show empty columns.
            s.buckets.push_back({.id = kFirst.addingSeconds(900.0 * i),
                                 .end = kFirst.addingSeconds(900.0 * (i + 1)),
                                 .appWh = 0.5 + 0.1 * (i % 4),
                                 .baselineWh = 0.5,
                                 .measuredSeconds = 900});
        }
        StatsWindow window(navigation);
        window.resize(720, 800);
        window.setSnapshot(s);
        auto* chart = window.page()->findChild<DSBarChartView*>("session-chart");
        ASSERT_TRUE(chart);
        chart->resize(688, chart->sizeHint().height());
        const auto& bars = chart->chart().bars;
        // Ten buckets still give twelve bars, because each missing step keeps its own column with
        // zero apps and baseline.
        ASSERT_EQ(bars.size(), 12u);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].id, kFirst.addingSeconds(900.0 * static_cast<double>(i)));
            EXPECT_EQ(bars[i].apps == 0 && bars[i].baseline == 0, gaps.contains(static_cast<int>(i)));
        }
        // Columns evenly spaced; the labels every third column, three quarters of an hour apart.
        const auto spans = chart->chart().columnSpans(chart->width());
        for (std::size_t i = 1; i < spans.size(); ++i)
            EXPECT_NEAR(spans[i].x - spans[i - 1].x, spans[1].x - spans[0].x, 1e-9);
        std::vector<std::string> labels;
        for (const auto& label : chart->axisLabels()) labels.push_back(label.text.toStdString());
        // Every third column is 2700 s, or 45 minutes, apart: columns 0, 3, 6 and 9 read 14:00,
        // 14:45, 15:30 and 16:15 Berlin time.
        EXPECT_EQ(labels, (std::vector<std::string>{"14:00", "14:45", "15:30", "16:15"}));

        // An empty column narrows nothing: there is nothing in it to show.
        const int empty = *gaps.begin();
        chart->activateColumn(empty);
        // Activating an empty column leaves the selection unset. Column 0 selects kFirst. The
        // reset keeps the next gap set from inheriting it.
        EXPECT_FALSE(navigation.selectedStatsBucket().get());
        chart->activateColumn(0);
        EXPECT_EQ(navigation.selectedStatsBucket().get(), kFirst);
        navigation.setSelectedStatsBucket(std::nullopt);
    }
}

// The ceiling's label in the top corner and the average's by its rule never
// overlap, over the whole range of averages, at every width and height, with
// short and long figures; the average's label stays on its side of the rule
// and inside the chart.
TEST_F(StatsChartGeometryTest, CeilingAndAverageLabelsNeverIntersect) {
    // The sweep covers 3 widths, 2 heights, 2 figure pairs and 95 averages, 1140 cases. Only cases
    // that draw the average rule are counted, and more than 1000 of them must be checked.
    const double widths[] = {180, 360, 688};
    const double heights[] = {64, 92};
    const std::pair<const char*, const char*> figures[] = {{"9.8", "8.9"}, {"123.4", "98.7"}};
    int checked = 0;
    // One view is reused, so each setChart has to replace the previous layout completely.
    DSBarChartView view(DSBarChart{});
    for (const double width : widths)
        for (const double height : heights)
            for (const auto& [ceiling, average] : figures)
                for (int step = 1; step < 96; ++step) {
                    DSBarChart model;
                    model.bars = {{.id = kFirst, .apps = 0.4, .baseline = 0.2}, {.id = kGeometryNow, .apps = 1}};
                    model.height = height;
                    // Averages run from 0.01 to 0.95 of the chart's height.
                    model.average = step / 100.0;
                    model.averageValue = DSChartValue{.number = average, .unit = "W"};
                    model.ceilingValue = DSChartValue{.number = ceiling, .unit = "W"};
                    view.setChart(model);
                    view.resize(static_cast<int>(width), view.sizeHint().height());
                    const auto top = view.ceilingLabelRect();
                    const auto avg = view.averageLabelRect();
                    // Without an average rule there is no average label, and the case is not
                    // counted.
                    if (!model.showsAverageRule()) {
                        EXPECT_FALSE(avg);
                        continue;
                    }
                    ASSERT_TRUE(top && avg);
                    SCOPED_TRACE(::testing::Message() << "width " << width << " height " << height << " average "
                                                      << *model.average << " " << ceiling);
                    EXPECT_FALSE(avg->intersects(*top));
                    EXPECT_GE(avg->top(), 0);
                    EXPECT_LE(avg->right(), width + 1e-9);
                    // The rule lies at height minus average times height from the top. For
                    // example, height 64 with average 0.25 puts it at 48, and the label must lie
                    // wholly above or below it.
                    const double rule = height - *model.average * height;
                    EXPECT_TRUE(avg->bottom() <= rule || avg->top() >= rule) << "the label does not sit on its rule";
                    ++checked;
                }
    EXPECT_GT(checked, 1000);
}

// Date labels under a row of columns never touch, however many columns and
// however narrow the chart, and the labelled columns stay evenly spaced.
TEST_F(StatsChartGeometryTest, AxisLabelsNeverTouch) {
    // 4 column counts, 3 widths and 2 column-width caps give 24 layouts.
    const std::size_t counts[] = {5, 12, 24, 48};
    const double widths[] = {160, 320, 688};
    const std::optional<double> maxWidths[] = {std::nullopt, 48.0};
    for (const std::size_t n : counts)
        for (const double width : widths)
            for (const auto& maxWidth : maxWidths) {
                SCOPED_TRACE(::testing::Message() << n << " columns, width " << width);
                DSBarChart model;
                for (std::size_t i = 0; i < n; ++i)
                    model.bars.push_back({.id = kFirst.addingSeconds(900.0 * static_cast<double>(i)), .apps = 0.5});
                model.maxColumnWidth = maxWidth;
                // This formatter labels in en_US at UTC, whatever locale the fixture pins.
                DSBarChartView view(model, [](Instant at) {
                    return QString::fromStdString(ClockFormatter::time(at, LocaleContext("en_US", "UTC")));
                });
                view.resize(static_cast<int>(width), view.sizeHint().height());
                const auto labels = view.axisLabels();
                ASSERT_FALSE(labels.empty());
                EXPECT_EQ(labels.front().index, 0u);
                for (std::size_t i = 1; i < labels.size(); ++i) {
                    // Neighbouring labels keep a gap of at least 4, and labelled columns share one
                    // index stride. The first label sits on column 0, and at most five labels are
                    // shown.
                    EXPECT_GE(labels[i].box.left() - labels[i - 1].box.right(), 4.0) << "labels " << i - 1 << ", " << i;
                    EXPECT_EQ(labels[i].index - labels[i - 1].index, labels[1].index - labels[0].index);
                }
                EXPECT_LE(labels.size(), 5u);
            }
    // Free labels spread from the leading to the trailing edge, apart too.
    DSBarChart free;
    free.bars = {{.id = kFirst, .apps = 1}};
    // Given label texts are not tied to columns. They spread from the leading edge, the first at
    // 0, and keep the same 4 gap.
    free.axisLabels = {"7 days ago", "yesterday evening", "today"};
    DSBarChartView view(free);
    view.resize(200, view.sizeHint().height());
    const auto labels = view.axisLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].box.left(), 0);
    for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_GE(labels[i].box.left() - labels[i - 1].box.right(), 4.0);
}

} // namespace
} // namespace vantorel
