/*
 * Checks FloorRegressionStore, which accumulates per-key regression sums from usable energy
 * windows, writes them as JSON to preferences and rebuilds them on construction. The first
 * recorded point is written at once; later ones stay in memory until at least 300 s have passed
 * since the last write. Restore is all-or-nothing: one wrong-typed field or unparsable bytes
 * yields an empty map. For that reason non-finite sums are never written.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "core/pipeline/FloorRegressionStore.h"
#include "core/pipeline/EnergyWindowShares.h"
#include "core/domain/EnergyWindow.h"

using namespace vantorel;

namespace {
Duration secs(double s) { return durationFromSeconds(s); }

EnergyWindow usableWindow(double avgWatts = 10, double cpuWh = 0.1) {
    EnergyWindow w;
    w.isCompleted = true;
    w.isMeasurementValid = true;
    w.durationSeconds = 90;
    w.avgWatts = avgWatts;
    w.totalEnergyWh = avgWatts * 90 / 3600;
    w.cpuManagedEnergyWh = cpuWh;
    w.displayOnFraction = 1;
    return w;
}

// Reads the count back through restore, so it reflects only what was written, and gives 0 for an
// absent key.
std::int64_t storedCount(const Preferences& prefs, const std::string& key) {
    const auto all = FloorRegressionStore::restore(prefs);
    auto it = all.find(key);
    return it == all.end() ? 0 : it->second.count;
}
} // namespace

TEST(FloorRegressionStore, SavesTheFirstPointAtOnceThenEveryFiveMinutes) {
    MemoryPreferences prefs;
    FloorRegressionStore store(prefs);
    const Duration noon = secs(43'200);
    store.record(usableWindow(), "false|5", noon); // 12:00:00, saved at once
    EXPECT_EQ(storedCount(prefs, "false|5"), 1);
    // 250 s after the last write is under the 300 s interval, so this point stays in memory; the
    // write at 350 s carries all three points.
    store.record(usableWindow(), "false|5", noon + secs(250)); // 12:04:10: memory only
    EXPECT_EQ(storedCount(prefs, "false|5"), 1);
    store.record(usableWindow(), "false|5", noon + secs(350)); // 12:05:50: saved
    EXPECT_EQ(storedCount(prefs, "false|5"), 3);

    FloorRegressionStore relaunched(prefs);
    ASSERT_EQ(relaunched.configurations().size(), 1u);
    EXPECT_EQ(relaunched.configurations()[0].count, 3);
}

TEST(FloorRegressionStore, IgnoresUnusableWindows) {
    MemoryPreferences prefs;
    FloorRegressionStore store(prefs);
    EnergyWindow open = usableWindow();
    open.isCompleted = false;
    EnergyWindow idle = usableWindow(0);
    EnergyWindow invalid = usableWindow();
    invalid.isMeasurementValid = false;
    // Open, zero-watt and invalid windows are all skipped, so the store stays empty and nothing is
    // written.
    for (const auto& w : {open, idle, invalid}) store.record(w, "false|5", secs(0));
    EXPECT_TRUE(store.configurations().empty());
    EXPECT_FALSE(prefs.contains(FloorRegressionStore::defaultsKey));
}

TEST(FloorRegressionStore, NeverSavesNonFiniteSums) {
    MemoryPreferences prefs;
    FloorRegressionStore store(prefs);
    store.recordPoint(1, 8, 1, "false|5", secs(0));
    // Finite but so large that the squares overflow to infinity.
    store.recordPoint(1e200, 8, 1, "false|5", secs(400));
    store.recordPoint(1, 9, 1, "true|2", secs(800));
    FloorRegressionStore relaunched(prefs);
    const auto configs = relaunched.configurations();
    ASSERT_EQ(configs.size(), 2u); // nothing dropped by a null on the next read
    EXPECT_EQ(storedCount(prefs, "false|5"), 1);
}

TEST(FloorRegressionStore, RestoreDropsEverythingOnAWrongType) {
    MemoryPreferences prefs;
    const std::string good = R"({"a":{"count":2,"sumX":1},"b":{"count":1}})";
    prefs.setBytes(FloorRegressionStore::defaultsKey, Bytes(good.begin(), good.end()));
    auto all = FloorRegressionStore::restore(prefs);
    ASSERT_EQ(all.size(), 2u);
    // sumXD, which the JSON does not hold, reads as 0.
    EXPECT_EQ(all["a"].sumXD, 0);
    const std::string bad = R"({"a":{"count":"2"},"b":{"count":1}})";
    prefs.setBytes(FloorRegressionStore::defaultsKey, Bytes(bad.begin(), bad.end()));
    EXPECT_TRUE(FloorRegressionStore::restore(prefs).empty());
    const std::string garbage = "not json";
    prefs.setBytes(FloorRegressionStore::defaultsKey, Bytes(garbage.begin(), garbage.end()));
    EXPECT_TRUE(FloorRegressionStore::restore(prefs).empty());
}

TEST(FloorRegressionStore, ConfigurationsByCountAndBoundsFromOtherThreads) {
    MemoryPreferences prefs;
    FloorRegressionStore store(prefs);
    for (int i = 0; i < 3; ++i) store.recordPoint(1, 8, 1, "a", secs(0));
    for (int i = 0; i < 5; ++i) store.recordPoint(1, 8, 1, "b", secs(0));
    // Configurations come sorted by count, largest first; five points at a single x give neither a
    // fit nor bounds.
    const auto configs = store.configurations();
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].key, "b");
    EXPECT_FALSE(configs[0].fit);
    EXPECT_FALSE(store.floorBounds("b"));
    EXPECT_FALSE(store.fit("missing"));

    // Reads floorBounds on another thread while the main thread records into the same key,
    // exercising concurrent reads and writes.
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i) (void)store.floorBounds("c");
    });
    // x cycles through 3..7 and y varies with it, so after 200 points "c" has the largest count
    // and a fit.
    for (int i = 0; i < 200; ++i) store.recordPoint(3 + i % 5, 8 + 2 * (i % 5) + 0.1 * (i % 3), i % 2, "c", secs(i));
    reader.join();
    EXPECT_EQ(store.configurations()[0].key, "c");
    EXPECT_TRUE(store.fit("c"));
}
