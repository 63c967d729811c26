/*
 * Round-trips every stored record type through a hand-written fixture, both as a database row and
 * as keyed JSON, using a typed suite over one case struct per record. Each case names its fixture
 * file and the record it must decode to. The tests decode the fixture, compare it with that
 * record, and encode the record back to compare column by column or key by key. Two field visitors
 * drive further checks: one finds which fields are optional so missing or null columns can be
 * tested against it, and one poisons every number with NaN or infinity to test what the encoder
 * writes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "RecordFixture.h"
#include "core/domain/BatteryHealthSample.h"
#include "core/domain/ChargeSummary.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/PodPairSample.h"
#include "core/domain/QuitReceiptSample.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/SleepBoundarySample.h"
#include "core/domain/SleepEpisode.h"
#include "core/domain/TTESample.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Dereferences the parse without a check, so it is used only on literal column text.
Instant columnInstant(const char* text) { return *Instant::parseColumn(text); }

// The records the hand-written fixtures describe.
struct EnergyWindowCase {
    using Record = EnergyWindow;
    // Base name of the fixture file, which loadFixture looks up under the domain fixture folder
    // with a .json suffix.
    static constexpr const char* fixture = "energyWindow";
    // Every field is set, including the block energy map and two process entries, so the round
    // trip covers nested lists and maps. The id is the timestamp's identifier with the fraction
    // cut.
    static EnergyWindow expected() {
        return EnergyWindow{
            .id = "2025-03-01T08:31:30Z",
            .timestamp = columnInstant("2025-03-01 08:31:30.000"),
            .totalEnergyWh = 0.25,
            .avgWatts = 10,
            .durationSeconds = 90,
            .firstRemainingWh = 50.5,
            .lastRemainingWh = 50.25,
            .processEnergyList = {{.pid = 412, .ppid = 1, .bundleID = "org.example.editor",
                                   .path = "/opt/editor/bin/editor", .ownerPath = "/opt/editor",
                                   .ownerBundleID = "org.example.editor", .isSystem = false, .energyWh = 0.125,
                                   .gpuWh = 0.0625, .startTicks = 6873344},
                                  {.pid = 300, .ppid = 1, .path = "/usr/lib/systemd/systemd-journald",
                                   .isSystem = true, .energyWh = 0.03125, .startTicks = 412}},
            .managedEnergyWh = 0.2,
            .cpuManagedEnergyWh = 0.15,
            .unattributedManagedEnergyWh = 0.03,
            .gpuManagedEnergyWh = 0.04,
            .aneManagedEnergyWh = 0,
            .cpuUnattributedManagedEnergyWh = 0.02,
            .baselineWatts = 3.5,
            .collectorPID = 4242,
            .processEnergyNJTotal = 450'000'000'000,
            .activityTickCount = 9,
            .baselineSource = 1,
            .baselineConfidence = 1,
            .baselineWattsMean = 3.4,
            .priorTickCount = 0,
            .anchorTickCount = 9,
            .railTickCount = 0,
            .clampTickCount = 1,
            .lastRawRemainingWh = 50.3,
            .coalitionRemainderNJ = 1200,
            .coalitionMeasured = true,
            .blockEnergyWh = {{"display", 0.05}, {"memory", 0.01}, {"ports", 0.5}, {"video", 0.25}},
            .sessionStartedAt = columnInstant("2025-03-01 07:00:12.345"),
            .uptimeSeconds = 86400.5,
            .lastRawRemainingMAh = 4321,
            .firstChargePercent = 80,
            .lastChargePercent = 79.5,
            .isMeasurementValid = true,
            .backlightMicroAmps = 1500,
            .displayOnFraction = 1,
            .externalDisplayCount = 0,
            .managedMeasured = true,
            .isCompleted = true,
        };
    }
};

struct SessionSummaryCase {
    using Record = SessionSummary;
    static constexpr const char* fixture = "sessionSummary";
    static SessionSummary expected() {
        // The id is the start's identifier without its .345 milliseconds, while startedAt keeps
        // them.
        return SessionSummary{
            .id = "2025-03-01T07:00:12Z",
            .startedAt = columnInstant("2025-03-01 07:00:12.345"),
            .endedAt = columnInstant("2025-03-01 09:15:00.000"),
            .energyWh = 21.5,
            .startChargePercent = 80.4,
            .endChargePercent = 61.5,
            .topAppName = "Editor",
            .topAppPaths = {"/opt/editor", "/usr/lib/firefox/firefox"},
            .topApps = {{"Editor", "/opt/editor/icon.svg", 0.5}, {"Browser", std::nullopt, 0.25}},
            .powerProfile = {9.5, 10.25, 8, 7.5, 7.5, 9, 11, 12.5, 10, 9.75, 8.25, 8},
            .baselineShare = 0.25,
            .baselineParts = {{"hardware", 0.2}, {"unattributed-cpu", 0.05}},
            .measuredSeconds = 7200,
            .startReason = SessionBoundary::Reason::adapter,
            .sleepSecondsBefore = 0,
            .osVersion = "6.8.0",
        };
    }
};

struct TTESampleCase {
    using Record = TTESample;
    static constexpr const char* fixture = "tteSample";
    static TTESample expected() {
        // sessionStartedAt is absent here, so an optional date is exercised as null.
        return TTESample{.id = "2025-03-01T08:31:30Z",
                         .measuredAt = columnInstant("2025-03-01 08:33:00.000"),
                         .sessionStartedAt = std::nullopt,
                         .systemMinutes = 245,
                         .remainingWh = 50.3,
                         .remainingMAh = 4321,
                         .fullMAh = 5200,
                         .measuredWatts = 10,
                         .chargePercent = 79.5,
                         .measuredSeconds = 90,
                         .isMeasurementValid = false};
    }
};

struct ChargeSummaryCase {
    using Record = ChargeSummary;
    static constexpr const char* fixture = "chargeSummary";
    static ChargeSummary expected() {
        // A startedAt at .999 still yields the 07:30:12 identifier, matching the cut shown
        // elsewhere.
        return ChargeSummary{.id = "2025-03-01T07:30:12Z",
                             .startedAt = columnInstant("2025-03-01 07:30:12.999"),
                             .endedAt = columnInstant("2025-03-01 08:10:00.500"),
                             .startChargePercent = 20,
                             .endChargePercent = 80,
                             .adapterWatts = 65,
                             .maxDeliveredWatts = 58.25};
    }
};

struct BatteryHealthSampleCase {
    using Record = BatteryHealthSample;
    static constexpr const char* fixture = "batteryHealthSample";
    static BatteryHealthSample expected() {
        // The id is a year-month text, and the cycle count is left absent.
        return BatteryHealthSample{.id = "2025-03",
                                   .measuredAt = columnInstant("2025-03-01 00:30:00.000"),
                                   .healthPercent = 91.5,
                                   .cycleCount = std::nullopt,
                                   .systemHealthPercent = 93.25};
    }
};

struct QuitReceiptSampleCase {
    using Record = QuitReceiptSample;
    static constexpr const char* fixture = "quitReceiptSample";
    static QuitReceiptSample expected() {
        // The id joins the exit second and the bundle identifier with a bar, and promiseFirstAt is
        // the only absent date.
        return QuitReceiptSample{
            .id = "2025-03-01T18:40:05Z|org.example.editor",
            .exitAt = columnInstant("2025-03-01 18:40:05.250"),
            .appName = "Editor",
            .bundleID = "org.example.editor",
            .trigger = "manual",
            .sessionStartedAt = columnInstant("2025-03-01 17:00:00.000"),
            .promisedMinutes = 25,
            .promisedWatts = 2.5,
            .promiseAt = columnInstant("2025-03-01 18:39:00.000"),
            .promiseWasShown = true,
            .promisedMinutesLow = 20,
            .promisedMinutesHigh = 30,
            .promisedWattsLow = 2,
            .promisedWattsHigh = 3,
            .promiseSampleCount = 4,
            .promiseFirstAt = std::nullopt,
            .preWatts = 10,
            .postWatts = 8,
            .remainingWh = 40,
            .disturbed = false,
            .overlapped = false,
            .outcome = "measured",
            .preManagedWatts = 4.5,
            .postManagedWatts = 3,
            .preWindowCount = 3,
            .postWindowCount = 4,
            .managedFilledAt = columnInstant("2025-03-01 18:50:00.000"),
        };
    }
};

struct SleepEpisodeCase {
    using Record = SleepEpisode;
    static constexpr const char* fixture = "sleepEpisode";
    static SleepEpisode expected() {
        // Built through make instead of field by field, so the fixture must agree with whatever
        // make derives, the id included.
        return SleepEpisode::make(columnInstant("2025-03-01 06:12:45.000"), SleepEpisode::Kind::darkWake, 45, 78, true,
                                  SleepEpisode::WakeReason::maintenance, "org.example.sync");
    }
};

struct SleepBoundarySampleCase {
    using Record = SleepBoundarySample;
    static constexpr const char* fixture = "sleepBoundarySample";
    static SleepBoundarySample expected() {
        // The id joins the measurement second, the kind and the seconds since wake with bars.
        return SleepBoundarySample{.id = "2025-03-01T06:17:45Z|awake|300",
                                   .measuredAt = columnInstant("2025-03-01 06:17:45.120"),
                                   .kind = SleepBoundarySample::Kind::awake,
                                   .sinceWakeSeconds = 300,
                                   .remainingWh = 49,
                                   .remainingMAh = 4200,
                                   .fullMAh = 5200,
                                   .chargePercent = 77,
                                   .onBattery = true};
    }
};

struct PodPairSampleCase {
    using Record = PodPairSample;
    static constexpr const char* fixture = "podPairSample";
    static PodPairSample expected() {
        // podB and caseLevel are absent while the charging flags are set, so absence and false are
        // checked independently.
        return PodPairSample{.id = "pods-1",
                             .measuredAt = columnInstant("2025-03-01 10:00:00.000"),
                             .deviceID = "AA:BB",
                             .model = 8206,
                             .podA = 80,
                             .podB = std::nullopt,
                             .caseLevel = std::nullopt,
                             .podACharging = false,
                             .podBCharging = true,
                             .caseCharging = false};
    }
};

// An empty typed fixture; each test reads TypeParam::Record and TypeParam::fixture.
template <class Case>
class StoredRecord : public ::testing::Test {};

using Cases = ::testing::Types<EnergyWindowCase, SessionSummaryCase, TTESampleCase, ChargeSummaryCase,
                               BatteryHealthSampleCase, QuitReceiptSampleCase, SleepEpisodeCase,
                               SleepBoundarySampleCase, PodPairSampleCase>;
// Registers every case struct, so each typed test runs once per record type.
TYPED_TEST_SUITE(StoredRecord, Cases);

// Which fields may be absent: the optional ones, found by decoding a record
// with each field left out in turn.
struct OptionalProbe {
    // Held by reference, so the probe must not outlive the name it checks; in isOptionalField both
    // live within one call.
    const std::string& wanted;
    bool optional = false;
    template <class T>
    void operator()(std::string_view n, const T&) {
        // Only the field with the wanted name sets the flag, so a name that matches no field
        // leaves optional false.
        if (n == wanted) optional = codec::IsOptional<T>::value;
    }
};

// Sets every number of a record to NaN or infinity.
struct Poison {
    // Counts the fields changed, so a record without numbers can be skipped. Required doubles
    // become NaN and optional ones infinity. Lists gain a negative infinity, the video block gets
    // a NaN, and process lists get an entry with NaN energy.
    int touched = 0;
    void operator()(std::string_view, double& d) {
        d = std::numeric_limits<double>::quiet_NaN();
        ++touched;
    }
    void operator()(std::string_view, std::optional<double>& d) {
        d = std::numeric_limits<double>::infinity();
        ++touched;
    }
    void operator()(std::string_view, std::vector<double>& v) {
        v.push_back(-std::numeric_limits<double>::infinity());
        ++touched;
    }
    void operator()(std::string_view, std::map<std::string, double>& m) {
        m["video"] = std::numeric_limits<double>::quiet_NaN();
        ++touched;
    }
    void operator()(std::string_view, std::vector<ProcessEnergy>& list) {
        list.push_back(ProcessEnergy{.pid = 9, .path = "/bin/x", .energyWh = std::numeric_limits<double>::quiet_NaN()});
        ++touched;
    }
    // Catch-all that leaves every other field type unchanged. Overload resolution prefers the
    // exact non-template overloads above it.
    template <class T>
    void operator()(std::string_view, T&) {}
};

// Visits a value-initialized record, used only for its field types, and reports whether the named
// field's type is optional.
template <class R>
bool isOptionalField(const std::string& name) {
    OptionalProbe probe{name};
    const R r{};
    R::fields(probe, r);
    return probe.optional;
}

} // namespace

TYPED_TEST(StoredRecord, HandWrittenRowDecodesAndEncodesBack) {
    using R = typename TypeParam::Record;
    const Json fixture = loadFixture(TypeParam::fixture);
    std::string error;
    // The error text is filled on failure and shown by the assertion.
    const auto decoded = decodeRow<R>(rowFromFixture(fixture["row"]), &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, TypeParam::expected());
    // Encodes the expected record, not the decoded one, so a matching row tests the encoder on its
    // own.
    expectRowMatches(encodeRow(TypeParam::expected()), fixture["row"], TypeParam::fixture);
    // Columns come out in declaration order, named like the fields.
    EXPECT_EQ(encodeRow(TypeParam::expected()).names(), columnNames<R>());
}

TYPED_TEST(StoredRecord, HandWrittenJsonDecodesAndEncodesBack) {
    using R = typename TypeParam::Record;
    const Json fixture = loadFixture(TypeParam::fixture);
    std::string error;
    const auto decoded = decodeJson<R>(fixture["json"], &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, TypeParam::expected());
    // The encoded JSON must equal the fixture as a JSON value, and a trip through text must decode
    // to the same record.
    EXPECT_EQ(encodeJson(TypeParam::expected()), fixture["json"]);
    // And back through text.
    EXPECT_EQ(decodeJson<R>(*parseJson(dumpJson(encodeJson(TypeParam::expected())))), TypeParam::expected());
}

TYPED_TEST(StoredRecord, EveryMissingOrNullRequiredColumnFailsOnlyThatRecord) {
    using R = typename TypeParam::Record;
    const Json fixture = loadFixture(TypeParam::fixture);
    // Column names double as field names, as the row test checks, so the probe can look each one
    // up.
    for (const auto& name : columnNames<R>()) {
        const bool optional = isOptionalField<R>(name);
        // Each column is tried removed and then set to NULL. Decoding must succeed exactly when
        // the field is optional.
        for (bool asNull : {false, true}) {
            StoredRow row = rowFromFixture(fixture["row"]);
            if (asNull) {
                row.set(name, std::monostate{});
            } else {
                std::erase_if(row.columns, [&](const auto& c) { return c.first == name; });
            }
            const auto decoded = decodeRow<R>(row);
            EXPECT_EQ(decoded.has_value(), optional) << name << (asNull ? " NULL" : " missing");
        }
        // Runs the same two checks on the JSON form, first with the key erased and then with it
        // set to null.
        Json json = fixture["json"];
        json.erase(name);
        EXPECT_EQ(decodeJson<R>(json).has_value(), optional) << name << " missing from JSON";
        json[name] = nullptr;
        EXPECT_EQ(decodeJson<R>(json).has_value(), optional) << name << " null in JSON";
    }
}

TYPED_TEST(StoredRecord, WrongTypesFail) {
    using R = typename TypeParam::Record;
    const Json fixture = loadFixture(TypeParam::fixture);
    for (const auto& [name, value] : fixture["row"].items()) {
        // A NULL column has no storage class to swap, so it is skipped.
        if (value.is_null()) continue;
        // A number where text is stored, text where a number is stored.
        StoredRow row = rowFromFixture(fixture["row"]);
        // A text column gets an integer, and every other column gets text.
        row.set(name, value.is_string() ? StoredValue{std::int64_t{7}} : StoredValue{std::string("x")});
        EXPECT_FALSE(decodeRow<R>(row)) << name;
    }
    // In JSON every key is swapped, null ones included, and those get the text x.
    for (const auto& [name, value] : fixture["json"].items()) {
        Json json = fixture["json"];
        json[name] = value.is_string() ? Json(7) : Json("x");
        EXPECT_FALSE(decodeJson<R>(json)) << name;
    }
    // A JSON array in place of an object never decodes.
    EXPECT_FALSE(decodeJson<R>(Json::array()));
}

TYPED_TEST(StoredRecord, NonFiniteNumbersNeverReachTheEncoderAsNull) {
    using R = typename TypeParam::Record;
    Poison poison;
    R bad = TypeParam::expected();
    R::fields(poison, bad);
    // A record with no field to poison is skipped rather than passing without a check.
    if (poison.touched == 0) GTEST_SKIP() << "no numbers to poison";

    // Every write still succeeds and reads back: required numbers as 0,
    // optional ones absent.
    const StoredRow row = encodeRow(bad);
    for (const auto& [name, value] : row.columns) {
        if (const auto* d = std::get_if<double>(&value)) {
            // Every real-valued column must read 0, since each required double was set to NaN.
            EXPECT_EQ(*d, 0.0) << name;
        }
        if (const auto* t = std::get_if<std::string>(&value)) {
            // Text columns holding lists, maps or process entries must not contain null, so
            // non-finite values inside them are not written as JSON null.
            EXPECT_EQ(t->find("null"), std::string::npos) << name;
        }
    }
    const auto fromRow = decodeRow<R>(row);
    ASSERT_TRUE(fromRow);
    const auto fromJson = decodeJson<R>(*parseJson(dumpJson(encodeJson(bad))));
    ASSERT_TRUE(fromJson);
    // The row path and the JSON path must agree on what the poisoned record becomes.
    EXPECT_EQ(*fromRow, *fromJson);
}
