// One battery reading on the sysfs backend (the real parsers on a recorded
// tree): the measuring loop does this every tick.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/platform/linux/SysfsPowerSupply.h"
#include "core/sensors/BatteryBiography.h"
#include "core/sensors/BatteryProvider.h"
#include "core/support/Clock.h"
#include "core/support/Preferences.h"

using namespace vantorel;

namespace {

// Climbs two levels from this source file to reach tests/fixtures/power_supply/<name>.
std::filesystem::path tree(const char* name) {
    // The recorded trees next to the tests; __FILE__ is this source, absolute.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "power_supply" / name;
}

void fetchOn(benchmark::State& state, const char* name) {
    SysfsPowerSupply sysfs(tree(name));
    MemoryPreferences defaults;
    // The same SysfsPowerSupply fills two constructor parameters; the energy mode provider gets a
    // path that does not exist.
    BatteryProvider provider(defaults, sysfs, sysfs, SystemClock::shared(), EnergyModeProvider("/nonexistent"));
    // One untimed fetch checks that the tree yields a reading. On failure the benchmark is skipped
    // and its loop runs no iterations.
    if (!provider.fetch(SystemClock::shared().now(), Uuid::random())) state.SkipWithError("no reading");
    for (auto _ : state) {
        // Each fetch also draws a fresh random Uuid, so that cost is inside the timing.
        auto s = provider.fetch(SystemClock::shared().now(), Uuid::random());
        benchmark::DoNotOptimize(s);
    }
}

void BM_FetchChargeUnitOnBattery(benchmark::State& state) { fetchOn(state, "charge-unit"); }
void BM_FetchEnergyUnitWithUsbPdCharger(benchmark::State& state) { fetchOn(state, "energy-unit"); }

// The same trees copied to a RAM file system, closer to what sysfs costs.
std::filesystem::path inMemory(const char* name) {
    const auto dst = std::filesystem::path("/dev/shm") / ("vantorel-bench-" + std::string(name));
    // Clears any copy left by an earlier run, because copying fails on files that already exist.
    std::filesystem::remove_all(dst);
    std::filesystem::copy(tree(name), dst, std::filesystem::copy_options::recursive);
    return dst;
}

void fetchInMemory(benchmark::State& state, const char* name) {
    // Unlike fetchOn, there is no first reading to check here; the copy is removed after the loop.
    const auto root = inMemory(name);
    SysfsPowerSupply sysfs(root);
    MemoryPreferences defaults;
    BatteryProvider provider(defaults, sysfs, sysfs, SystemClock::shared(), EnergyModeProvider("/nonexistent"));
    for (auto _ : state) {
        auto s = provider.fetch(SystemClock::shared().now(), Uuid::random());
        benchmark::DoNotOptimize(s);
    }
    std::filesystem::remove_all(root);
}
void BM_FetchChargeUnitInMemory(benchmark::State& state) { fetchInMemory(state, "charge-unit"); }
void BM_FetchEnergyUnitInMemory(benchmark::State& state) { fetchInMemory(state, "energy-unit"); }

void BM_FetchRealSys(benchmark::State& state) {
    // Reads the host's own /sys, so results depend on the machine; this uses the constructor
    // without an energy mode provider.
    SysfsPowerSupply sysfs("/sys");
    MemoryPreferences defaults;
    BatteryProvider provider(defaults, sysfs, sysfs, SystemClock::shared());
    for (auto _ : state) {
        auto s = provider.fetch(SystemClock::shared().now(), Uuid::random());
        benchmark::DoNotOptimize(s);
    }
}

void BM_Biography(benchmark::State& state) {
    SysfsPowerSupply sysfs(tree("energy-unit"));
    for (auto _ : state) {
        // Times BatteryBiography::read alone on the energy-unit tree, with no provider involved.
        auto b = BatteryBiography::read(sysfs);
        benchmark::DoNotOptimize(b);
    }
}

} // namespace

BENCHMARK(BM_FetchChargeUnitOnBattery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchEnergyUnitWithUsbPdCharger)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchChargeUnitInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchEnergyUnitInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchRealSys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Biography)->Unit(benchmark::kMicrosecond);
