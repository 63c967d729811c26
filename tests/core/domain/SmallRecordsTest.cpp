/*
 * Tests the smaller stored records: which charge covers a span, battery-health month keys and
 * samples, quit-receipt power math and the probe of managed power around an app exit, and the
 * identifiers and enum columns of sleep records. Several records are built from a UTC instant cut
 * to the whole second plus a kind or name, so instants within one second share an id. Codec checks
 * show which columns may be null and which text values decode exactly.
 */
#include <gtest/gtest.h>

#include "core/domain/BatteryHealthSample.h"
#include "core/domain/ChargeSummary.h"
#include "core/domain/PodPairSample.h"
#include "core/domain/QuitReceiptSample.h"
#include "core/domain/RecordCodec.h"
#include "core/domain/SleepBoundarySample.h"
#include "core/domain/SleepEpisode.h"

using namespace vantorel;

namespace {
Instant recordColumn(const char* text) { return *Instant::parseColumn(text); }
const Instant eight = recordColumn("2025-03-01 08:00:00.000");
// Offsets the fixed 08:00 start by fractional hours, so h(0.5) is 08:30.
Instant h(double hours) { return eight.addingSeconds(hours * 3600); }

ChargeSummary charge(double fromHour, double toHour, double start, double end) {
    return ChargeSummary{.id = h(fromHour).identifier(),
                         .startedAt = h(fromHour),
                         .endedAt = h(toHour),
                         .startChargePercent = start,
                         .endChargePercent = end};
}
} // namespace

TEST(ChargeSummary, Gain) {
    struct Case {
        double start, end;
        std::optional<double> expect;
    };
    // A gain exists only when the charge rises and neither end is zero: 20 → 80 gives 60.
    const Case cases[] = {{20, 80, 60}, {80, 80, std::nullopt}, {80, 60, std::nullopt}, {0, 50, std::nullopt},
                          {50, 0, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(charge(0, 1, c.start, c.end).chargeGainPercent(), c.expect);
}

TEST(ChargeSummary, Covering) {
    const auto a = charge(0, 1, 20, 50);  // +30
    const auto b = charge(0.5, 2, 30, 75); // +45
    const auto c = charge(0.5, 2, 10, 55); // +45
    const auto flat = charge(0, 1, 50, 50);
    const auto ten = charge(0.2, 1, 50, 60);
    // covering returns the overlapping charge with the largest gain, and nullopt when none
    // overlaps.
    EXPECT_EQ(ChargeSummary::covering(h(0), h(3), {}), std::nullopt);
    EXPECT_EQ(ChargeSummary::covering(h(5), h(6), {a, b}), std::nullopt);
    // Touching at either end is no overlap.
    EXPECT_EQ(ChargeSummary::covering(h(1), h(3), {charge(0, 1, 20, 50), charge(3, 4, 20, 50)}), std::nullopt);
    // b's +45 beats a's +30. When b and c tie at +45, the one listed first is kept.
    EXPECT_EQ(ChargeSummary::covering(h(0), h(3), {a, b}), b);
    EXPECT_EQ(ChargeSummary::covering(h(0), h(3), {b, c}), b);
    // A gain of 10 beats no gain, but when no overlapping charge has a gain, the first-listed one
    // (flat) is still returned.
    EXPECT_EQ(ChargeSummary::covering(h(0), h(3), {flat, ten}), ten);
    EXPECT_EQ(ChargeSummary::covering(h(0), h(3), {flat, charge(0.1, 1, 0, 0)}), flat);
}

TEST(ChargeSummary, NullAdapterAndMissingMaxWatts) {
    StoredRow row = encodeRow(charge(0, 1, 20, 80));
    // A missing adapter wattage is stored as an empty value and decodes back to nullopt.
    EXPECT_EQ(*row.find("adapterWatts"), StoredValue{});
    EXPECT_EQ(decodeRow<ChargeSummary>(row)->adapterWatts, std::nullopt);
    // Removing the maxDeliveredWatts column makes decoding fail, so that column must be present.
    std::erase_if(row.columns, [](const auto& c) { return c.first == "maxDeliveredWatts"; });
    EXPECT_FALSE(decodeRow<ChargeSummary>(row));
}

TEST(BatteryHealthSample, MonthKeyUsesTheLocalGregorianMonth) {
    struct Case {
        const char* utc;
        const char* zone;
        const char* locale;
        const char* expect;
    };
    // The key uses the local month: 23:30 UTC on February 28 is already March 1 in Berlin, and
    // 03:00 UTC on April 1 is still March 31 in New York. Kolkata's +5:30 carries 19:00 UTC into
    // April. Years below 1000 are zero-padded to four digits.
    const Case cases[] = {
        {"2025-02-28 23:30:00.000", "Europe/Berlin", "de_DE", "2025-03"},
        {"2025-02-28 23:30:00.000", "UTC", "en_US", "2025-02"},
        {"2026-01-15 12:00:00.000", "Europe/Berlin", "en_US", "2026-01"},
        {"2025-12-15 12:00:00.000", "Europe/Berlin", "en_US", "2025-12"},
        {"2025-04-01 03:00:00.000", "America/New_York", "en_US", "2025-03"},
        {"2025-03-31 19:00:00.000", "Asia/Kolkata", "en_US", "2025-04"},
        // A locale that prefers another calendar still gets Gregorian keys.
        {"2025-03-10 12:00:00.000", "Asia/Tokyo", "ja_JP@calendar=japanese", "2025-03"},
        {"2025-03-10 12:00:00.000", "Asia/Bangkok", "th_TH", "2025-03"},
        {"2025-03-10 12:00:00.000", "Asia/Tehran", "fa_IR", "2025-03"},
        {"0999-03-10 12:00:00.000", "UTC", "en_US", "0999-03"},
    };
    for (const auto& c : cases) {
        const LocaleContext ctx{c.locale, c.zone};
        // Each case runs twice: once with an explicit context, then through the overload without
        // one under a pinned process locale, and both must agree.
        EXPECT_EQ(BatteryHealthSample::monthKey(recordColumn(c.utc), ctx), c.expect) << c.utc << " " << c.zone;
        ScopedLocale pinned(ctx);
        EXPECT_EQ(BatteryHealthSample::monthKey(recordColumn(c.utc)), c.expect) << "pinned " << c.zone;
    }
}

namespace {
// Holds the fields the tests hand to BatteryHealthSample::from. systemHealthPercent is nominal
// over design capacity times 100, for example 4000 / 5000 gives 80, and it is nullopt when either
// value is missing or below 1.
struct Biography {
    std::optional<double> healthPercent{};
    std::optional<std::int64_t> cycleCount{};
    std::optional<std::int64_t> designCapacity{}, nominalCapacity{};
    std::optional<double> systemHealthPercent() const {
        if (!designCapacity || !nominalCapacity || *designCapacity < 1 || *nominalCapacity < 1) return std::nullopt;
        return static_cast<double>(*nominalCapacity) / static_cast<double>(*designCapacity) * 100.0;
    }
};
} // namespace

TEST(BatteryHealthSample, FromBiography) {
    const LocaleContext berlin{"de_DE", "Europe/Berlin"};
    const Instant now = recordColumn("2025-02-28 23:30:00.000");
    // A zero, negative or absent health percent yields no sample at all.
    for (auto bad : {std::optional<double>(0), std::optional<double>(-3), std::optional<double>()})
        EXPECT_FALSE(BatteryHealthSample::from(Biography{.healthPercent = bad}, now, berlin));
    auto s = BatteryHealthSample::from(Biography{.healthPercent = 91.5}, now, berlin);
    ASSERT_TRUE(s);
    // The id is the Berlin month key, March, even though the instant is still February in UTC.
    EXPECT_EQ(s->id, "2025-03");
    EXPECT_EQ(s->measuredAt, now);
    EXPECT_EQ(s->cycleCount, std::nullopt);
    EXPECT_EQ(s->systemHealthPercent, std::nullopt);
    // A design capacity of 0 leaves the system health empty but keeps the cycle count.
    s = BatteryHealthSample::from(
        Biography{.healthPercent = 91.5, .cycleCount = 300, .designCapacity = 0, .nominalCapacity = 4000}, now,
        berlin);
    EXPECT_EQ(s->cycleCount, 300);
    EXPECT_EQ(s->systemHealthPercent, std::nullopt);
    s = BatteryHealthSample::from(
        Biography{.healthPercent = 91.5, .designCapacity = 5000, .nominalCapacity = 4000}, now, berlin);
    EXPECT_EQ(s->systemHealthPercent, 80);
    // Two samples of one local month share the key, so the second replaces the first.
    EXPECT_EQ(BatteryHealthSample::from(Biography{.healthPercent = 90}, recordColumn("2025-03-31 21:00:00.000"), berlin)->id,
              s->id);
}

TEST(QuitReceiptSample, MeasuredMinutesAndDelta) {
    struct Case {
        const char* outcome;
        double pre;
        std::optional<double> post, remaining, expect;
    };
    // Only the exact outcome "measured" counts. 40 Wh lasts 240 minutes at 10 W and 300 minutes at
    // 8 W, so the result is 60; at 12 W it is 200, so −40. A zero or absent value anywhere gives
    // nullopt.
    const Case cases[] = {
        {"measured", 10, 8, 40, 60},
        {"measured", 10, 12, 40, -40},
        {"inconclusive", 10, 8, 40, std::nullopt},
        {"Measured", 10, 8, 40, std::nullopt},
        {"measured", 10, 8, 0, std::nullopt},
        {"measured", 10, 8, std::nullopt, std::nullopt},
        {"measured", 10, 0, 40, std::nullopt},
        {"measured", 10, std::nullopt, 40, std::nullopt},
        {"measured", 0, 8, 40, std::nullopt},
    };
    for (const auto& c : cases) {
        QuitReceiptSample s;
        s.outcome = c.outcome;
        s.preWatts = c.pre;
        s.postWatts = c.post;
        s.remainingWh = c.remaining;
        const auto m = s.measuredMinutes();
        ASSERT_EQ(m.has_value(), c.expect.has_value()) << c.outcome << " " << c.pre;
        if (m) {
            EXPECT_NEAR(*m, *c.expect, 1e-9);
        }
    }
    // deltaWatts is pre minus post, 10 − 7.5 = 2.5, and nullopt without a post reading.
    EXPECT_EQ((QuitReceiptSample{.preWatts = 10}).deltaWatts(), std::nullopt);
    EXPECT_EQ((QuitReceiptSample{.preWatts = 10, .postWatts = 7.5}).deltaWatts(), 2.5);
    // The id is the UTC second in ISO form, a pipe and the app identifier; the milliseconds are
    // dropped, so .001 and .999 give the same id.
    EXPECT_EQ(QuitReceiptSample::makeID(recordColumn("2025-03-01 18:40:05.999"), "org.example.app"),
              "2025-03-01T18:40:05Z|org.example.app");
    EXPECT_EQ(QuitReceiptSample::makeID(recordColumn("2025-03-01 18:40:05.001"), "org.example.app"),
              QuitReceiptSample::makeID(recordColumn("2025-03-01 18:40:05.999"), "org.example.app"));
}

namespace {
const Instant exitAt = recordColumn("2025-03-01 12:00:00.000");
const Instant sessionStart = recordColumn("2025-03-01 10:00:00.000");

// A completed window with `watts` of system-on-chip power.
EnergyWindow socWindow(double offsetSeconds, double watts) {
    // The energy is watts × 90 / 3600 Wh, so the window's average power is `watts` again: 4 W
    // gives 0.1 Wh.
    const Instant t = exitAt.addingSeconds(offsetSeconds);
    return EnergyWindow{.id = t.identifier(),
                        .timestamp = t,
                        .durationSeconds = 90,
                        .cpuManagedEnergyWh = watts * 90 / 3600,
                        .sessionStartedAt = sessionStart,
                        .managedMeasured = true,
                        .isCompleted = true};
}
} // namespace

TEST(QuitReceiptSample, ManagedAroundExit) {
    const double span = 360;
    // A window on only one side of the exit gives nullopt; both sides must have one.
    EXPECT_EQ(QuitReceiptSample::managedAroundExit(exitAt, sessionStart, {socWindow(-90, 4)}, span), std::nullopt);

    auto probe = QuitReceiptSample::managedAroundExit(exitAt, sessionStart, {socWindow(-90, 4), socWindow(90, 2)}, span);
    ASSERT_TRUE(probe);
    EXPECT_NEAR(probe->preManagedWatts, 4, 1e-9);
    EXPECT_NEAR(probe->postManagedWatts, 2, 1e-9);
    EXPECT_EQ(probe->preWindowCount, 1);
    EXPECT_EQ(probe->postWindowCount, 1);

    // The edges: exactly E − D before, exactly E + D after, exactly E neither.
    probe = QuitReceiptSample::managedAroundExit(
        exitAt, sessionStart, {socWindow(-360, 6), socWindow(-90, 4), socWindow(0, 100), socWindow(360, 3),
                               socWindow(361, 100), socWindow(-361, 100), socWindow(90, 1)},
        span);
    ASSERT_TRUE(probe);
    EXPECT_NEAR(probe->preManagedWatts, 5, 1e-9);
    EXPECT_NEAR(probe->postManagedWatts, 2, 1e-9);
    EXPECT_EQ(probe->preWindowCount, 2);
    EXPECT_EQ(probe->postWindowCount, 2);

    // Windows that do not qualify are ignored.
    auto open = socWindow(-90, 100);
    open.isCompleted = false;
    auto unmeasured = socWindow(-90, 100);
    unmeasured.managedMeasured = false;
    auto empty = socWindow(-90, 100);
    empty.durationSeconds = 0;
    auto zero = socWindow(-90, 0);
    auto pooled = socWindow(-180, 0);
    // 0.1 Wh over 90 s is 4 W, so only the video entry counts and the 5 Wh display entry is left
    // out.
    pooled.blockEnergyWh = {{"video", 0.1}, {"display", 5}}; // 4 W from the pooled blocks only
    probe = QuitReceiptSample::managedAroundExit(exitAt, sessionStart,
                                                 {open, unmeasured, empty, zero, pooled, socWindow(90, 2)}, span);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->preWindowCount, 1);
    EXPECT_NEAR(probe->preManagedWatts, 4, 1e-9);

    // Session matching: within one second, and no session start drops the window.
    auto near = socWindow(-90, 4);
    near.sessionStartedAt = sessionStart.addingSeconds(0.5);
    auto off = socWindow(-180, 100);
    off.sessionStartedAt = sessionStart.addingSeconds(1);
    auto none = socWindow(-270, 100);
    none.sessionStartedAt.reset();
    // With a session start, a window whose start is 0.5 s off still matches, but 1 s off or no
    // start at all is dropped. With nullopt, all three count.
    probe = QuitReceiptSample::managedAroundExit(exitAt, sessionStart, {near, off, none, socWindow(90, 2)}, span);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->preWindowCount, 1);
    probe = QuitReceiptSample::managedAroundExit(exitAt, std::nullopt, {near, off, none, socWindow(90, 2)}, span);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->preWindowCount, 3);
}

TEST(SleepEpisode, Identifiers) {
    using K = SleepEpisode::Kind;
    const Instant t = recordColumn("2025-03-01 06:12:45.000");
    // The id is the UTC second and the kind name, so 999 ms later gives the same id, while
    // different kinds never collide.
    EXPECT_EQ(SleepEpisode::makeID(t, K::darkWake), "2025-03-01T06:12:45Z|darkWake");
    EXPECT_EQ(SleepEpisode::makeID(t.addingMillis(999), K::darkWake), SleepEpisode::makeID(t, K::darkWake));
    EXPECT_NE(SleepEpisode::makeID(t, K::sleep), SleepEpisode::makeID(t, K::wake));
    const auto e = SleepEpisode::make(t, K::sleep, std::nullopt, std::nullopt, std::nullopt,
                                      SleepEpisode::WakeReason::other, std::nullopt);
    EXPECT_EQ(e.id, "2025-03-01T06:12:45Z|sleep");
    // The identifier is UTC whatever the zone.
    ScopedLocale pinned({"de_DE", "Asia/Kolkata"});
    EXPECT_EQ(SleepEpisode::makeID(t, K::wake), "2025-03-01T06:12:45Z|wake");
}

TEST(SleepEpisode, EnumTextsAreExact) {
    // The row is valid first, so any later decode failure comes from the single column changed.
    StoredRow row = encodeRow(SleepEpisode::make(recordColumn("2025-03-01 06:12:45.000"), SleepEpisode::Kind::wake, 5, 70,
                                                 false, SleepEpisode::WakeReason::user, std::nullopt));
    EXPECT_TRUE(decodeRow<SleepEpisode>(row));
    // kind decodes only from its exact lowercase names.
    for (const char* bad : {"Sleep", "DarkWake", "WAKE", "nap"}) {
        row.set("kind", std::string(bad));
        EXPECT_FALSE(decodeRow<SleepEpisode>(row)) << bad;
    }
    row.set("kind", std::string("sleep"));
    // Each listed reason decodes, but a capitalized name or a null value makes the row fail, so
    // the reason column must be present.
    for (const char* reason : {"network", "maintenance", "systemService", "device", "user", "other"}) {
        row.set("reason", std::string(reason));
        EXPECT_TRUE(decodeRow<SleepEpisode>(row)) << reason;
    }
    row.set("reason", std::string("User"));
    EXPECT_FALSE(decodeRow<SleepEpisode>(row));
    row.set("reason", std::monostate{});
    EXPECT_FALSE(decodeRow<SleepEpisode>(row));
}

TEST(SleepBoundarySample, Identifiers) {
    using K = SleepBoundarySample::Kind;
    const Instant t = recordColumn("2025-03-01 06:17:45.500");
    struct Case {
        K kind;
        std::optional<double> since;
        const char* expect;
    };
    // The fractional .500 second is dropped from the time. The since value is truncated to whole
    // seconds (59.9 gives 59) and clamped at 0 when negative. Absent, NaN or out-of-range values
    // are written as "-".
    const Case cases[] = {
        {K::awake, 300, "2025-03-01T06:17:45Z|awake|300"},
        {K::awake, 59.9, "2025-03-01T06:17:45Z|awake|59"},
        {K::awake, 60, "2025-03-01T06:17:45Z|awake|60"},
        {K::awake, 0, "2025-03-01T06:17:45Z|awake|0"},
        {K::asleep, std::nullopt, "2025-03-01T06:17:45Z|asleep|-"},
        {K::awake, -0.5, "2025-03-01T06:17:45Z|awake|0"},
        {K::awake, std::numeric_limits<double>::quiet_NaN(), "2025-03-01T06:17:45Z|awake|-"},
        {K::awake, 1e300, "2025-03-01T06:17:45Z|awake|-"},
    };
    for (const auto& c : cases) EXPECT_EQ(SleepBoundarySample::makeID(t, c.kind, c.since), c.expect);
}

TEST(SleepBoundarySample, MakeFromSnapshot) {
    using K = SleepBoundarySample::Kind;
    const BatterySnapshot full{.timestamp = recordColumn("2025-03-01 06:17:45.000"),
                               .chargePercent = 77,
                               .isOnBattery = true,
                               .remainingWh = 48,
                               .rawRemainingWh = 49,
                               .rawRemainingMAh = 4200,
                               .fullChargeMAh = 5200};
    // The sample takes the raw remaining 49 Wh over the 48 Wh value, and copies the raw remaining
    // and full-charge mAh.
    auto s = SleepBoundarySample::make(full, K::awake, 60);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->id, "2025-03-01T06:17:45Z|awake|60");
    EXPECT_EQ(s->remainingWh, 49);
    EXPECT_EQ(s->remainingMAh, 4200);
    EXPECT_EQ(s->fullMAh, 5200);
    EXPECT_EQ(s->chargePercent, 77);
    EXPECT_TRUE(s->onBattery);

    BatterySnapshot noRaw = full;
    noRaw.rawRemainingWh.reset();
    noRaw.isOnBattery.reset();
    s = SleepBoundarySample::make(noRaw, K::asleep, std::nullopt);
    ASSERT_TRUE(s);
    // Without a raw value, remainingWh is used, and a missing isOnBattery reads as false.
    EXPECT_EQ(s->remainingWh, 48);
    EXPECT_FALSE(s->onBattery);

    BatterySnapshot neither = noRaw;
    neither.remainingWh.reset();
    // With no Wh value of either kind, no remaining mAh or no full-charge mAh, make gives nullopt.
    EXPECT_FALSE(SleepBoundarySample::make(neither, K::asleep, std::nullopt));
    BatterySnapshot noMAh = full;
    noMAh.rawRemainingMAh.reset();
    EXPECT_FALSE(SleepBoundarySample::make(noMAh, K::asleep, std::nullopt));
    BatterySnapshot noFull = full;
    noFull.fullChargeMAh.reset();
    EXPECT_FALSE(SleepBoundarySample::make(noFull, K::asleep, std::nullopt));
}

TEST(PodPairSample, AllLevelsAbsentRoundTrip) {
    const PodPairSample p{.id = "x", .measuredAt = recordColumn("2025-03-01 10:00:00.000"), .deviceID = "d", .model = 1};
    const StoredRow row = encodeRow(p);
    // Absent pod and case levels are stored as empty values, and decoding gives back a sample
    // equal to the original.
    for (const char* c : {"podA", "podB", "caseLevel"}) EXPECT_EQ(*row.find(c), StoredValue{}) << c;
    EXPECT_EQ(decodeRow<PodPairSample>(row), p);
}
