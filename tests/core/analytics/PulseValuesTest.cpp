/*
 * Checks the ladders that turn raw analytics numbers into small bucket indices, and the floor and
 * week pulses that are built on them. Bucket maps counts, week numbers and shares to ordinal
 * steps. FloorPulse buckets how many usable energy windows sit close to a power floor, and judges
 * two optional estimates against that floor. WeekPulse turns a raw week of counters into the
 * string parameters sent with an event. The window helper builds windows whose energy matches
 * their power and duration.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/analytics/Bucket.h"
#include "core/analytics/FloorPulse.h"
#include "core/analytics/WeekPulse.h"
#include "core/domain/EnergyWindow.h"

namespace vantorel {
namespace {

// Each pair is an input and its expected bucket. For counts, zero and negatives give 0, then 1–2,
// 3–9, 10–29 and 30–99 step up, and 100 or more stays at 5.
TEST(Bucket, Ladders) {
    const std::vector<std::pair<std::int64_t, int>> counts{{-4, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 2},  {9, 2},
                                                           {10, 3}, {29, 3}, {30, 4}, {99, 4}, {100, 5}, {100000, 5}};
    for (auto [in, out] : counts) EXPECT_EQ(Bucket::count(in), out) << in;

    // Week ladder: 0–1 give 0, 2 gives 1, 3–4 give 2, 5–8 give 3, 9–13 give 4, 14–26 give 5, 27–52
    // give 6, and 53 or more give 7.
    const std::vector<std::pair<std::int64_t, int>> weeks{{0, 0},  {1, 0},  {2, 1},  {3, 2},  {4, 2}, {5, 3}, {8, 3},
                                                          {9, 4},  {13, 4}, {14, 5}, {15, 5}, {26, 5}, {27, 6}, {52, 6},
                                                          {53, 7}, {400, 7}};
    for (auto [in, out] : weeks) EXPECT_EQ(Bucket::week(in), out) << in;

    // NaN, zero and negative shares give 0. The step from 1 to 2 lies between 0.25 and 0.255, 0.51
    // reaches 3, and from 0.755 up, including shares above 1, the bucket is 4.
    const std::vector<std::pair<double, int>> shares{{0, 0},   {-0.2, 0}, {NAN, 0}, {0.005, 1}, {0.25, 1},
                                                     {0.255, 2}, {0.5, 2},  {0.51, 3}, {0.755, 4}, {1.0, 4}, {1.5, 4}};
    for (auto [in, out] : shares) EXPECT_EQ(Bucket::share(in), out) << in;
}

// Defaults give a completed, valid 90-second window. Energy is watts times seconds over 3600, so 8
// W gives 8 × 90 / 3600 = 0.2 Wh.
EnergyWindow window(double avgWatts, bool completed = true, bool valid = true, double seconds = 90) {
    EnergyWindow w;
    w.isCompleted = completed;
    w.isMeasurementValid = valid;
    w.durationSeconds = seconds;
    w.avgWatts = avgWatts;
    w.totalEnergyWh = avgWatts * seconds / 3600;
    return w;
}

// The expected values are share buckets of clamped usable windows: all clamped gives 4, half gives
// 2, none gives 0. Headroom is (avg − floor) / avg, so 7.6 W gives 0.1 / 7.6 ≈ 0.013.
TEST(FloorPulse, ClampedShareCountsOnlyUsableWindows) {
    // 0.05 compared in single precision (0.0500000007450581): a headroom of
    // 0.0500000005, above the double 0.05, still counts as clamped.
    const double floor = 7.5;
    // Solving headroom = (avg − floor) / avg for avg gives floor / (1 − headroom), so this
    // window's headroom is exactly 0.0500000005.
    const double atFloatThreshold = floor / (1 - 0.0500000005);
    struct Case {
        const char* label;
        std::vector<EnergyWindow> windows;
        std::optional<int> clamped;
    };
    // In the unusable case, the not-completed, invalid, 20-second and 0 W windows drop out,
    // leaving only the clamped 7.6 W window, so the share is 1 and the bucket is 4. With no usable
    // window, make yields no pulse.
    const std::vector<Case> cases{
        {"all at 7.6 W: headroom 0.013", {window(7.6), window(7.6), window(7.6)}, 4},
        {"8.0 W has headroom 0.0625", {window(8.0)}, 0},
        {"below the floor is clamped", {window(6.0)}, 4},
        {"single-precision threshold", {window(atFloatThreshold)}, 4},
        {"just above it", {window(floor / (1 - 0.050000001))}, 0},
        {"half of four", {window(7.6), window(7.6), window(9), window(12)}, 2},
        {"unusable windows are left out",
         {window(7.6), window(9, false), window(9, true, false), window(9, true, true, 20), window(0)},
         4},
        {"nothing usable", {window(9, false), window(0)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto pulse = FloorPulse::make(c.windows, floor, std::nullopt, std::nullopt, false);
        // ASSERT leaves the loop body on a mismatch, so *c.clamped is read only when both sides
        // hold a value.
        ASSERT_EQ(pulse.has_value(), c.clamped.has_value());
        if (pulse) {
            EXPECT_EQ(pulse->clamped, *c.clamped);
        }
    }
    // In double arithmetic the threshold window's headroom is above 0.05, so its clamped result
    // can only come from the single-precision comparison.
    EXPECT_LT(0.05, (atFloatThreshold - floor) / atFloatThreshold);
}

// Against a floor of 7.5, a ceiling of 6.9 gives impossible whatever own holds, while 7.0 does
// not. An own of 6.9 reads lower and 7.0 agrees. A ceiling of 7.0 alone agrees, and with neither
// value the verdict is unknown.
TEST(FloorPulse, VerdictAsksTheCeilingFirst) {
    using E = FloorPulse::Evidence;
    struct Case {
        std::optional<double> own, ceiling;
        E expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, 6.9, E::impossible}, {6.0, 6.9, E::impossible}, {6.9, 7.0, E::lower},
        {7.0, 7.0, E::agrees},             {std::nullopt, 7.0, E::agrees}, {std::nullopt, std::nullopt, E::unknown},
        {6.9, std::nullopt, E::lower},     {7.0, std::nullopt, E::agrees},
    };
    // value_or(-1) marks an absent value in the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(FloorPulse::verdict(7.5, c.own, c.ceiling), c.expected)
            << c.own.value_or(-1) << " / " << c.ceiling.value_or(-1);
}

TEST(FloorPulse, ParametersAndSource) {
    // At 7.6 W the headroom is 0.6 / 7.6 ≈ 0.079 against the 7.0 floor, so nothing is clamped.
    // With 6.0 below the floor the evidence is lower, and the true flag gives the regression
    // source.
    const auto pulse = FloorPulse::make({window(7.6)}, 7.0, 6.0, std::nullopt, true);
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->parameters(), (std::map<std::string, std::string>{
                                       {"floorClamped", "0"}, {"floorSource", "regression"}, {"floorEvidence", "lower"}}));
    // The false flag gives the constants source.
    EXPECT_EQ(FloorPulse::make({window(7.6)}, 7.5, std::nullopt, std::nullopt, false)->source,
              FloorPulse::Source::constants);
}

// Raw counts are bucketed: 30 popover opens give 4, 3 notifications give 2, and 2 drain
// notifications give 1. Kinds with no count still appear as 0, for both shown and tapped.
TEST(WeekPulse, ParametersKeepEveryFamilyAndLeaveOutWhatIsAbsent) {
    WeekPulse::Raw raw;
    raw.batteryDays = 9;
    raw.popoverOpens = 30;
    raw.notifyShown = 3;
    raw.notifyShownByKind = {{"drain", 2}, {"adapter", 1}};
    raw.notifyAuth = NotifyAuth::denied;
    const auto p = WeekPulse(raw).parameters();

    EXPECT_EQ(p.at("batteryDays"), "7");
    EXPECT_EQ(p.at("popoverOpens"), "4");
    EXPECT_EQ(p.at("notifyShown"), "2");
    EXPECT_EQ(p.at("notifyShownDrain"), "1");
    EXPECT_EQ(p.at("notifyShownNight"), "0");
    EXPECT_EQ(p.at("notifyTappedAdapter"), "0");
    EXPECT_EQ(p.at("notifyAuth"), "denied");
    // Optional fields left unset produce no key at all.
    for (const char* absent : {"sleepShare", "topCard", "floorClamped", "floorSource", "floorEvidence"})
        EXPECT_EQ(p.count(absent), 0U) << absent;

    raw.sleepShare = 0.3;
    raw.floor = FloorPulse(1.0, FloorPulse::Source::constants, FloorPulse::Evidence::unknown);
    const auto q = WeekPulse(raw).parameters();
    // A sleep share of 0.3 falls in bucket 2. A floor pulse built with 1.0 reports clamped as 4,
    // the top share bucket.
    EXPECT_EQ(q.at("sleepShare"), "2");
    EXPECT_EQ(q.at("floorClamped"), "4");
    EXPECT_EQ(q.at("floorEvidence"), "unknown");
}

} // namespace
} // namespace vantorel
