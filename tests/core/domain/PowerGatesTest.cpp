/*
 * Tests the gates that debounce power readings. PowerSourceGate switches to battery at once but to
 * mains only on a second mains reading. DeficitGate confirms a change only after a run of
 * proposals that lasts long enough, carries distinct gauge stamps and, when turning on, sees a
 * falling charge. MeterFreshness compares two instants. Steps replay at offsets from a fixed
 * start, so expected flip times are plain seconds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/domain/DeficitGate.h"
#include "core/domain/MeterFreshness.h"
#include "core/domain/PowerSourceGate.h"

using namespace vantorel;

namespace {
// A fixed base instant, which at(s) offsets so step times read as seconds.
const Instant t0 = Instant::fromMillis(1'740'800'000'000);
Instant at(double s) { return t0.addingSeconds(s); }

// One admission: the reading (absent when no flag came), the source the gate should answer with,
// and whether a switch should still be pending.
struct GateStep {
    std::optional<bool> onBattery;
    std::optional<PowerSource> expect;
    bool pending;
};
} // namespace

TEST(PowerSourceGate, FirstReadingIsTakenAtOnceWithoutAFlipTime) {
    for (bool onBattery : {true, false}) {
        PowerSourceGate gate;
        // With no reading and no prior source the gate answers nothing. The first real reading is
        // taken at once and sets no flip time.
        EXPECT_EQ(gate.admit(std::nullopt, at(0)), std::nullopt); // nothing known yet
        EXPECT_EQ(gate.admit(onBattery, at(1)), onBattery ? PowerSource::battery : PowerSource::ac);
        EXPECT_FALSE(gate.isPending());
        EXPECT_EQ(gate.changedAt, std::nullopt);
    }
}

TEST(PowerSourceGate, Sequences) {
    using enum PowerSource;
    struct Case {
        const char* name;
        std::optional<PowerSource> start;
        std::vector<GateStep> steps;
        std::optional<double> flipAt; // seconds of the expected changedAt
    };
    // Step i happens at second i, so a flip at 1 means the second mains reading confirmed. A
    // battery reading cancels a pending switch and leaves no flip time, while an absent flag
    // leaves the pending state as it was.
    const std::vector<Case> cases = {
        {"mains twice confirms on the second", battery, {{false, battery, true}, {false, ac, false}}, 1},
        {"a battery reading cancels the pending mains",
         battery,
         {{false, battery, true}, {true, battery, false}, {false, battery, true}},
         std::nullopt},
        {"battery is taken at once", ac, {{true, battery, false}}, 0},
        {"a reading without a flag neither cancels nor confirms",
         battery,
         {{false, battery, true}, {std::nullopt, battery, true}, {false, ac, false}},
         2},
        {"re-admitting the same source keeps no flip", ac, {{false, ac, false}, {false, ac, false}}, std::nullopt},
        {"late confirmation still confirms", battery, {{false, battery, true}, {false, ac, false}}, 1},
    };
    for (const auto& c : cases) {
        PowerSourceGate gate{c.start};
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(gate.admit(c.steps[i].onBattery, at(static_cast<double>(i))), c.steps[i].expect)
                << c.name << " step " << i;
            EXPECT_EQ(gate.isPending(), c.steps[i].pending) << c.name << " step " << i;
        }
        EXPECT_EQ(gate.changedAt, c.flipAt ? std::optional<Instant>(at(*c.flipAt)) : std::nullopt) << c.name;
    }
}

TEST(PowerSourceGate, FlipTimeMovesOnlyOnRealFlips) {
    PowerSourceGate gate{PowerSource::battery};
    gate.admit(false, at(0));
    gate.admit(false, at(3600)); // however late, the second mains reading confirms
    EXPECT_EQ(gate.source, PowerSource::ac);
    EXPECT_EQ(gate.changedAt, at(3600));
    // A battery reading flips at once and sets the flip time. The repeated reading at 4100 leaves
    // it at 4000.
    gate.admit(true, at(4000));
    EXPECT_EQ(gate.changedAt, at(4000));
    gate.admit(true, at(4100));
    EXPECT_EQ(gate.changedAt, at(4000));
}

namespace {
// One proposal: the call time, the proposed value, the gauge stamp (absent to use the call time),
// the charge percent, and the confirmed value that admit should return.
struct Proposal {
    double second;
    bool value;
    std::optional<double> stampSecond;
    std::optional<double> charge;
    bool expect;
};

void run(DeficitGate& gate, const std::vector<Proposal>& steps, const char* name) {
    for (const auto& p : steps) {
        const auto stamp = p.stampSecond ? std::optional<Instant>(at(*p.stampSecond)) : std::nullopt;
        EXPECT_EQ(gate.admit(p.value, at(p.second), stamp, p.charge), p.expect) << name << " at " << p.second;
    }
}
} // namespace

TEST(DeficitGate, Sequences) {
    struct Case {
        const char* name;
        bool start;
        std::vector<Proposal> steps;
    };
    // Turning on needs 20 s from the run's first call, two distinct stamps, and a charge below the
    // run's opening charge, such as 80 falling to 79 at 20 s; an absent charge does not block. A
    // 30 s gap reopens the run at 40 with 78 as the bar, so it confirms at 60 with 76. Turning off
    // needs only the time and the stamps. A proposal equal to the current answer ends the run.
    const std::vector<Case> cases = {
        {"falling charge confirms 20 s after the first call",
         false,
         {{0, true, 0, 80, false}, {10, true, 10, 80, false}, {20, true, 20, 79, true}}},
        {"charge unchanged never confirms",
         false,
         {{0, true, 0, 80, false}, {10, true, 10, 80, false}, {20, true, 20, 80, false}, {30, true, 30, 80, false},
          {40, true, 40, 80, false}}},
        {"charge absent confirms at 20 s",
         false,
         {{0, true, 0, std::nullopt, false}, {10, true, 10, std::nullopt, false},
          {20, true, 20, std::nullopt, true}}},
        {"one gauge stamp never confirms",
         false,
         {{0, true, 5, 80, false}, {10, true, 5, 79, false}, {20, true, 5, 78, false}, {30, true, 5, 77, false}}},
        {"no stamp counts the call instants",
         false,
         {{0, true, std::nullopt, 80, false}, {20, true, std::nullopt, 79, true}}},
        {"a 30 s gap restarts the run",
         false,
         {{0, true, 0, 80, false}, {10, true, 10, 79, false}, {40, true, 40, 78, false}, {50, true, 50, 77, false},
          {60, true, 60, 76, true}}},
        {"back to false needs 20 s and two stamps whatever the charge",
         true,
         {{0, false, 0, 80, true}, {10, false, 10, 81, true}, {20, false, 20, 82, false}}},
        {"a proposal equal to the answer closes the run",
         false,
         {{0, true, 0, 80, false}, {10, false, 10, 80, false}, {20, true, 20, 79, false}, {30, true, 30, 78, false},
          {40, true, 40, 77, true}}},
    };
    for (const auto& c : cases) {
        DeficitGate gate{.isConfirmed = c.start};
        run(gate, c.steps, c.name);
    }
}

TEST(DeficitGate, StartChargeIsTakenWhenTheRunOpens) {
    // After a gap the run reopens and the charge at the reopening is the bar.
    DeficitGate gate;
    run(gate, {{0, true, 0, 90, false}, {40, true, 40, 80, false}, {50, true, 50, 80, false},
               {60, true, 60, 80, false}, {70, true, 70, 79.9, true}},
        "reopened");
    EXPECT_TRUE(gate.isConfirmed);
    // After confirming, the run's state is cleared, holding no change time and no stamps.
    EXPECT_EQ(gate.changedAt, std::nullopt);
    EXPECT_TRUE(gate.stamps.empty());
}

TEST(MeterFreshness, DescribesThisSource) {
    // Equal instants match, and so do two absent ones. An earlier first instant does not match,
    // nor does an absent first against a present second.
    EXPECT_FALSE(MeterFreshness::describesThisSource(at(9), at(10)));
    EXPECT_TRUE(MeterFreshness::describesThisSource(at(10), at(10)));
    EXPECT_TRUE(MeterFreshness::describesThisSource(std::nullopt, std::nullopt));
    EXPECT_FALSE(MeterFreshness::describesThisSource(std::nullopt, at(10)));
}
