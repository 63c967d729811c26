/*
 * Compares FilePreferences writes that leave a stored value as it is with writes that change it,
 * on a scratch file seeded with fifty integers and one JSON value.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "core/support/Preferences.h"

using namespace vantorel;

namespace {
std::filesystem::path scratch() {
    // The process id in the directory name keeps concurrent runs apart.
    return std::filesystem::temp_directory_path() / ("vantorel-bench-prefs-" + std::to_string(getpid())) /
           "preferences.json";
}

void fill(Preferences& p) {
    for (int i = 0; i < 50; ++i) p.setInt("vantorel.key." + std::to_string(i), i);
    p.setJson("floorRegression.byConfiguration", Json{{"cfg", {{"slope", 1.25}, {"n", 40}}}});
}
} // namespace

// A write that changes nothing: no file is written, no fsync.
static void BM_PreferencesUnchangedWrite(benchmark::State& state) {
    FilePreferences p(scratch());
    fill(p);
    const auto before = p.writeCount();
    for (auto _ : state) p.setInt("vantorel.key.7", 7);
    // writeCount must not have moved across all of the unchanged writes.
    if (p.writeCount() != before) state.SkipWithError("an unchanged write touched the file");
    // Removes the whole scratch directory, not just the file.
    std::filesystem::remove_all(scratch().parent_path());
}
BENCHMARK(BM_PreferencesUnchangedWrite);

// A write that changes a value: rewrite, fsync and rename.
static void BM_PreferencesChangedWrite(benchmark::State& state) {
    FilePreferences p(scratch());
    fill(p);
    std::int64_t i = 0;
    // ++i makes every write differ from the previous value; the first value, 1, already differs
    // from the seeded 7.
    for (auto _ : state) p.setInt("vantorel.key.7", ++i);
    std::filesystem::remove_all(scratch().parent_path());
}
BENCHMARK(BM_PreferencesChangedWrite)->Unit(benchmark::kMicrosecond);
