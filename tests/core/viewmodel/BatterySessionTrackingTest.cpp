/*
 * Drives a ContentViewModel through ModelFixture and its manual clock, delivering battery and
 * mains readings, and checks how the model keeps its on-battery session: where it starts, the
 * minutes and percent it tallies, power-source epochs, restoring from stored windows, and live
 * watts. Each case builds its own fixture, so nothing carries over between cases. Within a case
 * the order matters: advance the clock first, then deliver a reading built from that clock.
 */
#include <gtest/gtest.h>

#include "ModelFixture.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// The two session figures read from the header; defaulted == lets whole tallies be compared.
struct Tally {
    std::optional<double> minutes, usedPercent;
    bool operator==(const Tally&) const = default;
};

Tally tally(ContentViewModel& m) {
    const auto h = m.header().get();
    // Off battery the tally is two empty optionals, which expectNear accepts only when the wanted
    // tally is empty too.
    if (!h.asOnBattery()) return {};
    return {h.asOnBattery()->sessionMinutes, h.asOnBattery()->sessionUsedPercent};
}

void expectNear(const Tally& got, const Tally& want, const char* name) {
    // Presence is asserted first, so a missing value stops the check before it is dereferenced
    // below; values then compare within 1e-9, since minutes such as 10/60 are not exact in binary.
    ASSERT_EQ(got.minutes.has_value(), want.minutes.has_value()) << name;
    ASSERT_EQ(got.usedPercent.has_value(), want.usedPercent.has_value()) << name;
    if (want.minutes) {
        EXPECT_NEAR(*got.minutes, *want.minutes, 1e-9) << name;
    }
    if (want.usedPercent) {
        EXPECT_NEAR(*got.usedPercent, *want.usedPercent, 1e-9) << name;
    }
}

} // namespace

TEST(BatterySessionTracking, TallyOfTimeAndChargeBetweenCloseSamples) {
    struct Step {
        double after;                 // s since the previous sample
        std::optional<double> packMAh;
    };
    const struct {
        const char* name;
        double fullMAh;
        std::vector<Step> steps;
        Tally tally;
    } cases[] = {
        {"10 s, 5,000 to 4,990 mAh", 5000, {{0, 5000}, {10, 4990}}, {10.0 / 60, 0.2}},
        {"60 s apart adds nothing", 5000, {{0, 5000}, {60, 4990}}, {0, 0}},
        {"the pack is still remembered after a long step", 5000, {{0, 5000}, {60, 4990}, {10, 4980}},
         {10.0 / 60, 0.2}},
        {"a rising pack adds nothing", 5000, {{0, 4990}, {10, 5000}}, {10.0 / 60, 0}},
        {"no pack reading, no charge", 5000, {{0, 5000}, {10, std::nullopt}, {10, 4990}}, {20.0 / 60, 0}},
        {"never above 100 %", 10, {{0, 5000}, {10, 4950}}, {10.0 / 60, 100}},
    };
    // Worked case: 10 s from 5,000 to 4,990 mAh of a 5,000 mAh pack gives 10/60 minutes and
    // 10/5000 = 0.2 %. With a full capacity of 10, a 50 mAh drop would be 500 %, and the case
    // expects 100. A 60 s step adds nothing, but the pack reading is kept for the next short step.
    for (const auto& c : cases) {
        ModelFixture f;
        f.open();
        for (const auto& s : c.steps) {
            f.advance(s.after);
            // Every reading reports 80 % charge and only the pack mAh varies, so the start percent
            // checked below does not depend on the tally.
            f.deliver(onBattery(f.clock, 80, s.packMAh, c.fullMAh));
        }
        expectNear(tally(*f.model), c.tally, c.name);
        EXPECT_EQ(f.model->header().get().asOnBattery()->sessionStartPercent, 80) << c.name;
        // The session starts at the first reading, t0 plus the first step, which is 0 in every
        // case.
        EXPECT_EQ(f.model->sessionStart(), t0.addingSeconds(c.steps.front().after)) << c.name;
    }
}

TEST(BatterySessionTracking, AStayOnMains) {
    const struct {
        const char* name;
        double mainsSeconds;
        double chargeOnMains; // the last battery reading was 70 %
        bool keeps;
    } cases[] = {
        {"20 s", 20, 71, true},
        {"30 s at a higher charge", 30, 71, false},
        {"30 s at the same charge", 30, 70, false},
        {"10 min with the charge falling", 600, 69, true},
    };
    for (const auto& c : cases) {
        ModelFixture f;
        f.open();
        f.deliver(onBattery(f.clock, 70, 5000, 5000));
        // Each pass advances 10 s before its reading, so readings run from 10 s to mainsSeconds +
        // 10 s; the "20 s" case sends three, at 10, 20 and 30 s.
        for (double t = 0; t <= c.mainsSeconds; t += 10) {
            f.advance(10);
            f.deliver(onMains(f.clock, c.chargeOnMains));
        }
        // Per the cases, a short stay keeps the session whatever the charge, while a longer one
        // keeps it only if the charge on mains is below the last battery reading of 70 %.
        EXPECT_EQ(f.model->sessionStart().has_value(), c.keeps) << c.name;
        f.advance(10);
        f.deliver(onBattery(f.clock, 69, 4990, 5000));
        // When the session was kept, the next battery reading continues the one begun at t0;
        // otherwise that reading starts a new one at its own time.
        EXPECT_EQ(f.model->sessionStart(), c.keeps ? t0 : f.clock.now()) << c.name;
    }
}

TEST(BatterySessionTracking, PowerSourceChangesAndUnplugging) {
    ModelFixture f;
    f.deliver(onBattery(f.clock, 80)); // the first battery reading counts as a change
    EXPECT_EQ(f.model->powerEpoch(), 1);
    EXPECT_EQ(f.model->lastUnplugAt(), t0);

    f.advance(10);
    auto unknown = onMains(f.clock, 80);
    unknown.powerSource.reset();
    f.deliver(unknown); // no confirmed source: no change
    EXPECT_EQ(f.model->powerEpoch(), 1);

    f.advance(10);
    f.deliver(onMains(f.clock, 80));
    EXPECT_EQ(f.model->powerEpoch(), 2);
    // Moving to mains leaves lastUnplugAt at t0; only a switch to battery moves it.
    EXPECT_EQ(f.model->lastUnplugAt(), t0);

    f.advance(10);
    const auto unpluggedAt = f.clock.now();
    f.deliver(onBattery(f.clock, 80));
    EXPECT_EQ(f.model->powerEpoch(), 3);
    EXPECT_EQ(f.model->lastUnplugAt(), unpluggedAt);
}

TEST(BatterySessionTracking, ASleepStartsANewSession) {
    ModelFixture f;
    f.open();
    f.deliver(onBattery(f.clock, 80, 5000, 5000));
    f.advance(10);
    f.deliver(onBattery(f.clock, 80, 4990, 5000));
    // The clock sleeps six minutes between two battery readings; the test expects the reading
    // after the sleep to start a new session at the wake time, with the 10 s tallied before it
    // dropped.
    f.clock.sleep(durationFromSeconds(6 * 60));
    const auto wokeAt = f.clock.now();
    f.deliver(onBattery(f.clock, 79, 4980, 5000));
    EXPECT_EQ(f.model->sessionStart(), wokeAt);
    expectNear(tally(*f.model), {0, 0}, "woken");
}

namespace {

// A completed window of a session, ending at the clock's present instant minus `endsAgo`.
EnergyWindow storedWindow(const ModelFixture& f, double endsAgo, Instant sessionStartedAt, double first, double last) {
    EnergyWindow w;
    // The window covers the 90 s before endsAgo; with endsAgo 240 it runs from 330 to 240 s before
    // now.
    w.timestamp = f.clock.now().addingSeconds(-endsAgo - 90);
    w.id = w.timestamp.identifier();
    w.durationSeconds = 90;
    w.sessionStartedAt = sessionStartedAt;
    // uptimeSeconds lags the clock's uptime by the same endsAgo, so the stored window lines up
    // with the fixture's present uptime.
    w.uptimeSeconds = toSeconds(f.clock.uptime()) - endsAgo;
    w.firstChargePercent = first;
    w.lastChargePercent = last;
    w.lastRawRemainingMAh = 2600;
    return w;
}

} // namespace

TEST(BatterySessionTracking, RestoresTheSessionTheStoreWasRecording) {
    const struct {
        const char* name;
        bool sleptSince;
        bool restores;
    } cases[] = {
        {"continues", false, true},
        {"a sleep lies between", true, false},
    };
    for (const auto& c : cases) {
        ModelFixture f;
        f.open();
        f.advance(3600);
        const auto startedAt = f.clock.now().addingSeconds(-1000);
        // Two 90 s windows of one session, from 80 down to 65 %, the second ending 60 s before the
        // live reading.
        ASSERT_TRUE(f.db->persistCompleted(storedWindow(f, 240, startedAt, 80, 75)).ok());
        ASSERT_TRUE(f.db->persistCompleted(storedWindow(f, 60, startedAt, 75, 65)).ok());
        if (c.sleptSince) f.clock.sleep(durationFromSeconds(600));
        f.deliver(onBattery(f.clock, 64, 2590, 4000));
        if (c.restores) {
            EXPECT_EQ(f.model->sessionStart(), startedAt) << c.name;
            EXPECT_EQ(f.model->header().get().asOnBattery()->sessionStartPercent, 80) << c.name;
            // The 3.0 minutes are the two stored 90 s windows; the live reading comes 60 s after
            // the second ends, a gap the first test shows adds nothing. The start percent 80 is
            // the first window's first charge.
            expectNear(tally(*f.model), {3.0, 15}, c.name); // 600 of 4,000 mAh
        } else {
            EXPECT_EQ(f.model->sessionStart(), f.clock.now()) << c.name;
            expectNear(tally(*f.model), {0, 0}, c.name);
        }
    }
}

TEST(BatterySessionTracking, LiveMachineWattsOnceTheSessionHasRunAMinute) {
    const struct {
        const char* name;
        std::vector<double> steps; // s between battery samples
        std::optional<double> watts;
    } cases[] = {
        {"one sample", {0}, std::nullopt},
        {"40 s measured", {0, 40}, std::nullopt},
        {"a minute measured", {0, 30, 30}, 9},
        {"a long gap is not measured", {0, 90}, std::nullopt},
    };
    for (const auto& c : cases) {
        ModelFixture f;
        f.open();
        // A freshly opened model with no readings yet is not on battery.
        EXPECT_FALSE(f.model->isRunningOnBattery()) << c.name;
        for (double s : c.steps) {
            f.advance(s);
            f.deliver(onBattery(f.clock, 80));
        }
        // Per the cases, watts appear only once a minute is measured in steps short enough to
        // count: 30 + 30 s does, a single 40 s step does not, and a 90 s gap is not measured at
        // all.
        EXPECT_EQ(f.model->liveMachineWatts(), c.watts) << c.name;
        EXPECT_TRUE(f.model->isRunningOnBattery()) << c.name;
        f.deliver(onMains(f.clock, 80));
        EXPECT_EQ(f.model->liveMachineWatts(), std::nullopt) << c.name;
    }
}
