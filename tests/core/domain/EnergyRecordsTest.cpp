/*
 * Checks the energy window record and its neighbours: which hardware blocks pool into shared
 * energy, GPU energy owned by processes, process keys and scaling, how a stored row decodes its
 * process list and dates, UTC identifiers, and the time-to-empty sample derived from a window and
 * a battery snapshot. Row tests encode a window, alter one column and decode again, so each case
 * isolates one decoding rule.
 */
#include <gtest/gtest.h>

#include "core/domain/BatterySnapshot.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/RecordCodec.h"
#include "core/domain/TTESample.h"

using namespace vantorel;

namespace {
// Dereferences the parse without a check, so it serves only column text known to parse.
Instant col(const char* text) { return *Instant::parseColumn(text); }

// Returns one fixed 90 s window whose id is its start's identifier. Each test takes its own copy
// before changing fields.
EnergyWindow window() {
    const Instant start = col("2025-03-01 12:00:00.000");
    return EnergyWindow{.id = start.identifier(), .timestamp = start, .durationSeconds = 90};
}
} // namespace

TEST(EnergyWindow, PooledBlockEnergy) {
    struct Case {
        std::map<std::string, double> blocks;
        double expect;
    };
    // Only video, camera and ports pool. Video 0.25 plus ports 0.5 gives 0.75, adding camera's
    // 0.125 gives 0.875, and display and memory never count.
    const Case cases[] = {
        {{}, 0},
        {{{"display", 1}, {"memory", 2}}, 0},
        {{{"video", 0.25}, {"ports", 0.5}, {"memory", 1}}, 0.75},
        {{{"video", 0.25}, {"camera", 0.125}, {"ports", 0.5}, {"display", 9}}, 0.875},
    };
    for (const auto& c : cases) {
        EnergyWindow w = window();
        w.blockEnergyWh = c.blocks;
        EXPECT_DOUBLE_EQ(w.pooledBlockEnergyWh(), c.expect);
    }
    EXPECT_EQ(EnergyWindow::pooledBlocks(), (std::set<std::string>{"video", "camera", "ports"}));
}

TEST(EnergyWindow, OwnedGpuEnergyAndEquality) {
    EnergyWindow w = window();
    EXPECT_EQ(w.ownedGPUEnergyWh(), 0);
    w.processEnergyList = {{.pid = 1, .path = "/a", .gpuWh = 0.5}, {.pid = 2, .path = "/b", .gpuWh = 0.25}};
    // Owned GPU energy sums each process's gpuWh, 0.5 plus 0.25. Equality also compares the
    // completion flag.
    EXPECT_DOUBLE_EQ(w.ownedGPUEnergyWh(), 0.75);
    EnergyWindow closed = w;
    closed.isCompleted = true;
    EXPECT_NE(w, closed);
}

TEST(ProcessEnergy, KeysAndScaling) {
    const ProcessEnergy tool{.pid = 412, .path = "/usr/bin/tool", .energyWh = 2, .gpuWh = 4};
    EXPECT_EQ(tool.key(), "/usr/bin/tool");
    // A window key joins the process key and the pid with a \x01 separator, so one program under
    // two pids gives two keys. A negative pid is written as is.
    EXPECT_EQ(tool.windowKey(), std::string("/usr/bin/tool\x01") + "412");
    const ProcessEnergy app{.pid = 7, .bundleID = "org.example.app", .path = "/opt/app"};
    EXPECT_EQ(app.key(), "org.example.app");
    EXPECT_EQ(ProcessEnergy::windowKey(app.bundleID, app.path, -3), std::string("org.example.app\x01-3"));

    // Energy scales by the first factor and GPU energy by the second. Both 2 times 0.5 and 4 times
    // 0.25 give 1, and the path and pid stay unchanged.
    const ProcessEnergy scaled = tool.scalingEnergy(0.5, 0.25);
    EXPECT_EQ(scaled.energyWh, 1);
    EXPECT_EQ(scaled.gpuWh, 1);
    EXPECT_EQ(scaled.path, tool.path);
    EXPECT_EQ(scaled.pid, tool.pid);
}

TEST(ProcessEnergy, TolerantInsideAWindowList) {
    EnergyWindow w = window();
    StoredRow row = encodeRow(w);
    struct Case {
        const char* list;
        std::optional<ProcessEnergy> expect; // none: the whole window fails
    };
    // Inside the process list, missing fields and nulls take defaults. A wrong type, a fractional
    // or out-of-range pid, a non-object element, a non-array list or broken JSON fails the whole
    // window.
    const Case cases[] = {
        {"[{}]", ProcessEnergy{}},
        {R"([{"pid":5,"path":"/x","energyWh":1.5,"isSystem":true}])",
         ProcessEnergy{.pid = 5, .path = "/x", .isSystem = true, .energyWh = 1.5, .gpuWh = 0}},
        {R"([{"pid":5,"bundleID":null,"gpuWh":null}])", ProcessEnergy{.pid = 5}},
        // The start time that names the process; stored before it existed, none.
        {R"([{"pid":5,"startTicks":184467440737}])", ProcessEnergy{.pid = 5, .startTicks = 184467440737}},
        {R"([{"pid":"5"}])", std::nullopt},
        {R"([{"energyWh":"a lot"}])", std::nullopt},
        {R"([{"pid":5.5}])", std::nullopt},
        {R"([{"pid":4294967296}])", std::nullopt},
        {R"([7])", std::nullopt},
        {R"({"pid":5})", std::nullopt},
        {R"([{"pid":5})", std::nullopt},
    };
    for (const auto& c : cases) {
        row.set("processEnergyList", std::string(c.list));
        // Each decode reuses the same row, with only the list column replaced.
        const auto decoded = decodeRow<EnergyWindow>(row);
        ASSERT_EQ(decoded.has_value(), c.expect.has_value()) << c.list;
        if (decoded) {
            ASSERT_EQ(decoded->processEnergyList.size(), 1u) << c.list;
            EXPECT_EQ(decoded->processEnergyList[0], *c.expect) << c.list;
        }
    }
    // Everything else of a window stays strict: a missing column is not 0.
    StoredRow noClamp = encodeRow(w);
    std::erase_if(noClamp.columns, [](const auto& c) { return c.first == "clampTickCount"; });
    EXPECT_FALSE(decodeRow<EnergyWindow>(noClamp));
    // A stored process list element is strict nowhere else: SessionApp needs its name.
}

TEST(EnergyWindow, SessionStartKeepsMillisecondsOrNull) {
    EnergyWindow w = window();
    StoredRow row = encodeRow(w);
    // An absent session start is stored as NULL and read back as absent. A present one keeps its
    // milliseconds in the column text, and booleans are stored as integers.
    EXPECT_EQ(*row.find("sessionStartedAt"), StoredValue{});
    EXPECT_EQ(decodeRow<EnergyWindow>(row)->sessionStartedAt, std::nullopt);
    w.sessionStartedAt = col("2025-03-01 11:59:59.999");
    row = encodeRow(w);
    EXPECT_EQ(*row.find("sessionStartedAt"), StoredValue{std::string("2025-03-01 11:59:59.999")});
    EXPECT_EQ(decodeRow<EnergyWindow>(row)->sessionStartedAt, w.sessionStartedAt);
    EXPECT_EQ(*row.find("isCompleted"), StoredValue{std::int64_t{0}});
    // A bad date text fails the window.
    row.set("timestamp", std::string("yesterday"));
    EXPECT_FALSE(decodeRow<EnergyWindow>(row));
    // Booleans are 0 or 1 only.
    row = encodeRow(w);
    row.set("isCompleted", std::int64_t{2});
    EXPECT_FALSE(decodeRow<EnergyWindow>(row));
}

TEST(Identifiers, CutFractionsInUtc) {
    struct Case {
        const char* column;
        const char* identifier;
    };
    // Identifiers cut the fraction rather than rounding it, so .999 stays in the same second.
    const Case cases[] = {
        {"2025-03-01 07:30:12.999", "2025-03-01T07:30:12Z"},
        {"2025-03-01 07:30:12.000", "2025-03-01T07:30:12Z"},
        {"1999-12-31 23:59:59.999", "1999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(col(c.column).identifier(), c.identifier);
}

TEST(TTESample, FromWindowAndSnapshot) {
    EnergyWindow w = window();
    w.avgWatts = 10.5;
    w.lastRawRemainingWh = 0; // the controller had no raw reading
    w.lastRawRemainingMAh = 4000;
    w.lastRemainingWh = 44;   // never used as a fallback
    w.lastChargePercent = 61;
    w.isMeasurementValid = false;
    BatterySnapshot b{.timestamp = w.timestamp, .timeRemainingMin = std::nullopt};
    // measuredAt is the window start plus its duration, 12:00:00 plus 90 s. Remaining energy comes
    // from the raw reading even when it is 0, and full mAh is 0 when the snapshot has none.
    TTESample s = TTESample::from(w, b);
    EXPECT_EQ(s.id, w.id);
    EXPECT_EQ(s.measuredAt, col("2025-03-01 12:01:30.000"));
    EXPECT_EQ(s.systemMinutes, std::nullopt);
    EXPECT_EQ(s.fullMAh, 0);
    EXPECT_EQ(s.remainingWh, 0);
    EXPECT_EQ(s.remainingMAh, 4000);
    EXPECT_EQ(s.measuredWatts, 10.5);
    EXPECT_EQ(s.chargePercent, 61);
    EXPECT_EQ(s.measuredSeconds, 90);
    EXPECT_FALSE(s.isMeasurementValid);
    EXPECT_EQ(*encodeRow(s).find("systemMinutes"), StoredValue{});

    // With zero duration, measuredAt is the start itself, and the snapshot's full charge and time
    // remaining pass through.
    w.durationSeconds = 0;
    w.sessionStartedAt = col("2025-03-01 11:00:00.000");
    b.fullChargeMAh = 5200;
    b.timeRemainingMin = 240;
    s = TTESample::from(w, b);
    EXPECT_EQ(s.measuredAt, w.timestamp);
    EXPECT_EQ(s.fullMAh, 5200);
    EXPECT_EQ(s.systemMinutes, 240);
    EXPECT_EQ(s.sessionStartedAt, w.sessionStartedAt);
}
