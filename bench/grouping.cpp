// Grouping one live sample of 300 processes in 20 desktop applications: what
// the measuring loop pays per sample, with application names from desktop
// entries read afresh against kept until their files change.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/pipeline/EnergyImpactGroupingService.h"
#include "core/platform/linux/LinuxBundleInfoReader.h"

using namespace vantorel;

namespace {

struct Sample {
    std::filesystem::path dir;
    std::vector<ProcessEnergyImpact> processes;

    Sample() {
        // mkdtemp rewrites the Xs in place, so the template must be a writable array. The
        // directory then gets 20 desktop entries, each with a default name and a German name.
        char tmpl[] = "/tmp/vantorel-bench-grouping-XXXXXX";
        dir = mkdtemp(tmpl);
        for (int a = 0; a < 20; ++a)
            std::ofstream(dir / ("org.example.App" + std::to_string(a) + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=Application " << a << "\nName[de]=Anwendung " << a
                << "\nExec=app" << a << "\n";
        for (int i = 0; i < 300; ++i) {
            ProcessEnergyImpact p;
            p.id = std::to_string(i);
            p.name = "proc" + std::to_string(i);
            p.pid = 1000 + i;
            // Process 0 has pid 1000 and is the parent of every process whose index is not a
            // multiple of four; those hang from pid 1.
            p.ppid = i % 4 ? 1000 : 1;
            p.path = "/usr/lib/app/bin/proc" + std::to_string(i);
            // The processes come in thirds: system processes, processes owned by desktop entry i %
            // 20, and processes with neither. i = 4 is owned by App4 and hangs from pid 1.
            if (i % 3 == 0) p.isSystem = true;
            else if (i % 3 == 1)
                p.ownerPath = (dir / ("org.example.App" + std::to_string(i % 20) + ".desktop")).string();
            // Multiples of 17 get zero energy.
            p.energy = 1e6 * (i % 17);
            processes.push_back(std::move(p));
        }
    }
    // Removes the directory and its entries when the sample is destroyed.
    ~Sample() { std::filesystem::remove_all(dir); }
};

} // namespace

static void GroupWithoutNames(benchmark::State& state) {
    const Sample s;
    const EnergyImpactGroupingService service;
    for (auto _ : state) benchmark::DoNotOptimize(service.group(s.processes));
}
BENCHMARK(GroupWithoutNames)->Unit(benchmark::kMicrosecond);

static void GroupReadingEveryEntry(benchmark::State& state) {
    const Sample s;
    for (auto _ : state) {
        // A new service in each iteration, so no entry read earlier carries over.
        const EnergyImpactGroupingService service(std::make_shared<LinuxBundleInfoReader>());
        benchmark::DoNotOptimize(service.group(s.processes));
    }
}
BENCHMARK(GroupReadingEveryEntry)->Unit(benchmark::kMicrosecond);

static void GroupWithKeptEntries(benchmark::State& state) {
    const Sample s;
    const EnergyImpactGroupingService service(std::make_shared<LinuxBundleInfoReader>());
    // One untimed call first, so the timed calls find the entries already kept.
    service.group(s.processes);
    for (auto _ : state) benchmark::DoNotOptimize(service.group(s.processes));
}
BENCHMARK(GroupWithKeptEntries)->Unit(benchmark::kMicrosecond);
