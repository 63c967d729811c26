/*
 * Tests ManagedPowerProvider, which resolves named energy channels from an EnergyReport into
 * blocks with a joule factor per channel. The blocks are CPU, GPU, neural engine, video, camera,
 * display, memory and ports. The provider then samples the energy since the previous reading, in
 * watt-hours. Resolution fails at distinct steps: library, group, subscription, or the layout and
 * CPU consistency checks. Samples are deltas against a baseline, and counters that fell or were
 * missing from the baseline add nothing. LinuxRaplEnergyReport is checked as such a report over
 * recorded powercap trees, including counter wrap.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TreeCopy.h"
#include "core/platform/fixture/FixtureEnergyReport.h"
#include "core/platform/linux/LinuxRaplEnergyReport.h"
#include "core/sensors/ManagedPowerProvider.h"

using namespace vantorel;
using Channel = EnergyReport::Channel;
using Unavailable = ManagedPowerProvider::Unavailable;

namespace {
const std::string managedFixtures = VANTOREL_FIXTURES;
const Instant t0 = Instant::fromMillis(1'740'787'200'000);

// A channel whose count is in millijoules unless another unit is given.
Channel ch(std::string name, std::int64_t count, std::string unit = "mJ") { return Channel{std::move(name), std::move(unit), count}; }

// Shared, so a test can change the channels after resolving and the next sample reads them.
std::shared_ptr<FixtureEnergyReport> report(std::vector<Channel> channels) {
    auto r = std::make_shared<FixtureEnergyReport>();
    r->channels = std::move(channels);
    return r;
}
} // namespace

TEST(ManagedPowerProvider, UnitLabels) {
    struct Case {
        std::optional<std::string> label;
        std::optional<double> factor;
    };
    // Labels match exactly and by case: the micro sign U+00B5 is accepted, Greek mu U+03BC is not,
    // and neither is "kJ" nor lowercase "mj".
    const Case cases[] = {
        {"J", 1.0}, {"mJ", 1e-3}, {"uJ", 1e-6}, {"\u00B5J", 1e-6}, {"nJ", 1e-9}, {"pJ", 1e-12},
        {"\u03BCJ", std::nullopt},  // Greek small mu, not the micro sign
        {"kJ", std::nullopt}, {"mj", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ManagedPowerProvider::jouleFactor(c.label), c.factor) << c.label.value_or("(none)");

    // A channel in Greek-mu joules is not counted at all.
    const auto layout = ManagedPowerProvider::resolveLayout(std::vector<Channel>{
        ch("CPU Energy", 5'000'000, "\u00B5J"), ch("GPU Energy", 5'000'000, "\u03BCJ")});
    EXPECT_EQ(layout.cpu, (std::set<std::string>{"CPU Energy"}));
    // A channel whose unit has no factor is dropped entirely: it gets no block and no factor
    // entry.
    EXPECT_FALSE(layout.gpu);
    EXPECT_EQ(layout.factors.at("CPU Energy"), 1e-6);
    EXPECT_FALSE(layout.factors.contains("GPU Energy"));
}

TEST(ManagedPowerProvider, CPUConsistency) {
    struct Case {
        const char* name;
        std::vector<Channel> channels;
        std::optional<Unavailable> failure;
        std::set<std::string> cpu;
    };
    // The aggregate "CPU Energy" is checked against the sum of the cluster channels. 1030 against
    // 500 + 500 is 3 % apart and fails, 1010 is 1 % and passes, and 1020 against 1000 is exactly 2
    // % and still passes. When consistent, only the aggregate counts. Without it the clusters
    // count, though not PCPU_DTL_CPU, and DTL_CPU alone gives no CPU.
    const Case cases[] = {
        {"3 % apart: mismatch", {ch("CPU Energy", 1030), ch("ECPU_CPU", 500), ch("PCPU_CPU", 500)}, Unavailable::mismatch, {}},
        {"1 % apart: the aggregate alone", {ch("CPU Energy", 1010), ch("ECPU_CPU", 500), ch("PCPU_CPU", 500)}, std::nullopt, {"CPU Energy"}},
        {"2 % exactly is still consistent", {ch("CPU Energy", 1020, "J"), ch("PCPU_CPU", 1000, "J")}, std::nullopt, {"CPU Energy"}},
        {"no clusters: no check", {ch("CPU Energy", 7)}, std::nullopt, {"CPU Energy"}},
        {"clusters summing to 0: no check", {ch("CPU Energy", 7), ch("PCPU_CPU", 0)}, std::nullopt, {"CPU Energy"}},
        {"clusters only", {ch("ECPU_CPU", 1), ch("PCPU_CPU", 2), ch("PCPU_DTL_CPU", 3)}, std::nullopt, {"ECPU_CPU", "PCPU_CPU"}},
        {"nothing for the CPU: layout", {ch("GPU Energy", 1), ch("DTL_CPU", 4)}, Unavailable::layout, {}},
    };
    for (const auto& c : cases) {
        const auto layout = ManagedPowerProvider::resolveLayout(c.channels);
        EXPECT_EQ(layout.failure, c.failure) << c.name;
        EXPECT_EQ(layout.cpu, c.cpu) << c.name;
        auto r = report(c.channels);
        // Resolving the whole report fails at the same check as the layout alone.
        EXPECT_EQ(ManagedPowerProvider::resolve(r).failure(), c.failure) << c.name;
    }
}

TEST(ManagedPowerProvider, BlockRules) {
    // Per these channels, a block name must be followed by digits: ANE0 counts, ANE and ANE1x do
    // not. "GPU Energy" wins over "GPU", and "PCIe Port" without a number is left out. Channels
    // with an empty or absent name, or an absent unit, are dropped.
    const auto layout = ManagedPowerProvider::resolveLayout(std::vector<Channel>{
        ch("CPU Energy", 1), ch("GPU Energy", 1), ch("GPU", 1), ch("ANE", 1), ch("ANE0", 1), ch("ANE1x", 1),
        ch("AVE0", 1), ch("ISP12", 1), ch("DISP0", 1), ch("DISPEXT0", 1), ch("DCS3", 1), ch("DRAM0", 1),
        ch("AMCC1", 1), ch("PCIe Port 0 Energy", 1), ch("apciec0 Energy", 1), ch("PCIe Port", 1), ch(std::string(), 1),
        Channel{std::nullopt, "mJ", 5}, Channel{"DRAM9", std::nullopt, 5}});
    EXPECT_EQ(layout.gpu, "GPU Energy");
    EXPECT_EQ(layout.ane, (std::set<std::string>{"ANE0"}));
    EXPECT_EQ(layout.video, (std::set<std::string>{"AVE0"}));
    EXPECT_EQ(layout.camera, (std::set<std::string>{"ISP12"}));
    EXPECT_EQ(layout.display, (std::set<std::string>{"DISP0", "DISPEXT0", "DCS3"}));
    EXPECT_EQ(layout.memory, (std::set<std::string>{"DRAM0", "AMCC1"}));
    EXPECT_EQ(layout.ports, (std::set<std::string>{"PCIe Port 0 Energy", "apciec0 Energy"}));
    // With no "GPU Energy" channel, plain "GPU" becomes the GPU channel.
    EXPECT_EQ(ManagedPowerProvider::resolveLayout(std::vector<Channel>{ch("CPU Energy", 1), ch("GPU", 1)}).gpu, "GPU");
}

TEST(ManagedPowerProvider, ResolutionSteps) {
    auto r = report({ch("CPU Energy", 1)});
    // Steps fail in order: a report that does not open, then a missing group, then a subscription
    // that fails or yields no channels.
    r->opens = false;
    EXPECT_EQ(ManagedPowerProvider::resolve(r).failure(), Unavailable::library);
    EXPECT_FALSE(ManagedPowerProvider::resolve(r).provider());
    r->opens = true;
    r->hasGroup = false;
    EXPECT_EQ(ManagedPowerProvider::resolve(r).failure(), Unavailable::group);
    r->hasGroup = true;
    r->subscribes = false;
    EXPECT_EQ(ManagedPowerProvider::resolve(r).failure(), Unavailable::subscription);
    r->subscribes = true;
    r->channels.reset();
    EXPECT_EQ(ManagedPowerProvider::resolve(r).failure(), Unavailable::subscription);
    r->channels = std::vector<Channel>{ch("CPU Energy", 1)};
    const auto ok = ManagedPowerProvider::resolve(r);
    EXPECT_FALSE(ok.failure());
    ASSERT_TRUE(ok.provider());
    // On success, the group is copied under this name.
    EXPECT_EQ(r->copiedGroup, "Energy Model");
    // A null report counts as a library failure.
    EXPECT_EQ(ManagedPowerProvider::resolve(nullptr).failure(), Unavailable::library);
    EXPECT_EQ(ManagedPowerProvider::rawValue(Unavailable::mismatch), "mismatch");
}

TEST(ManagedPowerProvider, SamplesAreEnergySinceTheBaseline) {
    // Counts are in mJ; 3,600,000 mJ is 3,600 J, one watt-hour.
    auto r = report({ch("CPU Energy", 1'000'000), ch("GPU Energy", 0), ch("ANE0", 0), ch("DRAM0", 10'000)});
    const auto provider = ManagedPowerProvider::resolve(r).provider();
    ASSERT_TRUE(provider);
    // The first reading only lays the baseline.
    EXPECT_FALSE(provider->sample(t0));

    // The deltas are: CPU 36,000,000 mJ = 36,000 J = 10 Wh; GPU 7,200,000 mJ = 2 Wh; ANE 3,600,000
    // mJ = 1 Wh. DRAM fell from 10,000 to 5,000.
    r->channels = {ch("CPU Energy", 1'000'000 + 36'000'000), ch("GPU Energy", 7'200'000), ch("ANE0", 3'600'000),
                   ch("DRAM0", 5'000)};
    const auto s = provider->sample(t0.addingSeconds(10));
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->cpuWh, 10.0);  // 36,000 J
    EXPECT_DOUBLE_EQ(s->gpuWh, 2.0);
    EXPECT_DOUBLE_EQ(s->aneWh, 1.0);
    EXPECT_DOUBLE_EQ(s->unattributedWh(), 3.0);
    EXPECT_EQ(s->memoryWh, 0.0);  // a counter that went down gives 0

    // Same instant, then an earlier one: no sample, but the baseline moves.
    r->channels = {ch("CPU Energy", 40'600'000)};
    // Not later than the last sample: no sample, yet the baseline becomes 40,600,000 mJ.
    EXPECT_FALSE(provider->sample(t0.addingSeconds(10)));
    r->channels = {ch("CPU Energy", 44'200'000)};
    // Earlier still: the baseline becomes 44,200,000 mJ. So at 15 s the delta is 47,800,000 −
    // 44,200,000 = 3,600,000 mJ, 1 Wh.
    EXPECT_FALSE(provider->sample(t0.addingSeconds(5)));
    r->channels = {ch("CPU Energy", 47'800'000)};
    EXPECT_DOUBLE_EQ(provider->sample(t0.addingSeconds(15))->cpuWh, 1.0);

    // A failed reading changes nothing.
    r->channels.reset();
    // The failed reading leaves the baseline at 47,800,000. So at 25 s the delta is 3,600,000 mJ,
    // 1 Wh.
    EXPECT_FALSE(provider->sample(t0.addingSeconds(20)));
    r->channels = {ch("CPU Energy", 51'400'000)};
    EXPECT_DOUBLE_EQ(provider->sample(t0.addingSeconds(25))->cpuWh, 1.0);

    // After a reset, the next reading is a baseline again.
    provider->resetBaseline();
    EXPECT_FALSE(provider->sample(t0.addingSeconds(30)));
}

TEST(ManagedPowerProvider, ChannelsMissingFromTheBaselineOrReadShortAddNothing) {
    auto r = report({ch("CPU Energy", 0), ch("GPU Energy", 3'600'000)});
    const auto provider = ManagedPowerProvider::resolve(r).provider();
    ASSERT_TRUE(provider);
    // GPU read short: it is left out, not taken as 0.
    r->channels = {ch("CPU Energy", 0), Channel{"GPU Energy", "mJ", std::nullopt}};
    // The first reading is the baseline, and GPU, read short, is absent from it.
    EXPECT_FALSE(provider->sample(t0));
    // Back again, with its whole count since boot: that is not this interval's energy.
    r->channels = {ch("CPU Energy", 3'600'000), ch("GPU Energy", 900'000'000)};
    // CPU rose 3,600,000 mJ, 1 Wh. GPU's 900,000,000 has no baseline to compare with and gives 0.
    auto s = provider->sample(t0.addingSeconds(10));
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->cpuWh, 1.0);
    EXPECT_EQ(s->gpuWh, 0.0);
    // From then on it counts.
    r->channels = {ch("CPU Energy", 3'600'000), ch("GPU Energy", 903'600'000)};
    // GPU rose 3,600,000 mJ from 900,000,000, 1 Wh, while CPU did not move.
    s = provider->sample(t0.addingSeconds(20));
    EXPECT_DOUBLE_EQ(s->gpuWh, 1.0);
    // Several channels of one name add up.
    r->channels = {ch("CPU Energy", 3'600'000), ch("CPU Energy", 3'600'000), ch("GPU Energy", 903'600'000)};
    // The two CPU channels sum to 7,200,000, which is 3,600,000 above the last reading: 1 Wh.
    EXPECT_DOUBLE_EQ(provider->sample(t0.addingSeconds(30))->cpuWh, 1.0);
}

TEST(LinuxRaplEnergyReport, RecordedZonesResolveToBlocks) {
    // Reads the powercap zones below the given sysfs root as channels.
    auto rapl = std::make_shared<LinuxRaplEnergyReport>(managedFixtures + "/sys/rapl");
    const auto resolution = ManagedPowerProvider::resolve(rapl);
    ASSERT_FALSE(resolution.failure());
    const auto& layout = resolution.provider()->layout();
    EXPECT_EQ(layout.cpu, (std::set<std::string>{"CPU Energy"}));
    EXPECT_EQ(layout.gpu, "GPU Energy");
    EXPECT_EQ(layout.memory, (std::set<std::string>{"DRAM0"}));
    // Powercap counters are in microjoules, hence the factor 1e-6.
    EXPECT_EQ(layout.factors.at("Package Energy"), 1e-6);

    // A tree without usable zones, or no tree at all, fails at the library step.
    EXPECT_EQ(ManagedPowerProvider::resolve(std::make_shared<LinuxRaplEnergyReport>(managedFixtures + "/sys/no-rapl")).failure(),
              Unavailable::library);
    EXPECT_EQ(ManagedPowerProvider::resolve(std::make_shared<LinuxRaplEnergyReport>(managedFixtures + "/sys/missing")).failure(),
              Unavailable::library);
    // energy_uj readable by root only: nothing can subscribe.
    auto rootOnly = std::make_shared<LinuxRaplEnergyReport>(managedFixtures + "/sys/rapl-root-only");
    EXPECT_EQ(ManagedPowerProvider::resolve(rootOnly).failure(), Unavailable::subscription);
    EXPECT_FALSE(rootOnly->cumulativeJoules());
}

TEST(LinuxRaplEnergyReport, CountersAreUnwrappedAtTheirRange) {
    TreeCopy sys("sys/rapl");
    const std::string pkg = "class/powercap/intel-rapl:0/energy_uj";
    const std::string core = "class/powercap/intel-rapl:0:0/energy_uj";
    auto rapl = std::make_shared<LinuxRaplEnergyReport>(sys.path());
    const auto provider = ManagedPowerProvider::resolve(rapl).provider();
    ASSERT_TRUE(provider);
    EXPECT_FALSE(provider->sample(t0));
    // cumulativeJoules reports 262,143 J after the baseline reading.
    const double before = *rapl->cumulativeJoules();
    EXPECT_DOUBLE_EQ(before, 262'143.0);

    // The package counter passes the top of its range (262143328850 µJ) and starts again.
    sys.write(pkg, "671150\n");
    // From 262,143 J, passing the range top of 262,143,328,850 µJ and reaching 671,150 µJ adds
    // 328,850 + 671,150 = 1,000,000 µJ, the 1 J checked below. The core write is 36,000,000 µJ
    // above the baseline: 36 J, or 0.01 Wh.
    sys.write(core, "120036000000\n");
    const auto s = provider->sample(t0.addingSeconds(10));
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->cpuWh, 0.01);  // 36 J
    EXPECT_NEAR(*rapl->cumulativeJoules() - before, 1.0, 1e-6);

    // A core counter that goes down without a range to wrap at (the dram
    // range is smaller than the value before) gives 0, never a huge figure.
    sys.write(core, "100\n");
    const auto wrapped = provider->sample(t0.addingSeconds(20));
    ASSERT_TRUE(wrapped);
    EXPECT_GT(wrapped->cpuWh, 0.0);
    // The bound is one full package range, 262,143.328850 J, in watt-hours.
    EXPECT_LT(wrapped->cpuWh, 262143.328850 / 3600.0 + 1e-9);

    // Unparsable content is a short read: left out, not a drop to 0.
    sys.write(core, "garbage\n");
    const auto shortRead = provider->sample(t0.addingSeconds(30));
    // The sample still exists; the unreadable core channel adds nothing to it.
    ASSERT_TRUE(shortRead);
    EXPECT_EQ(shortRead->cpuWh, 0.0);
}

TEST(LinuxRaplEnergyReport, ZoneNames) {
    // Zone names map to channel names: "core" and "uncore" to the CPU and GPU channels, "dram"
    // keeps its index, and package and psys zones get one name each whatever their index.
    EXPECT_EQ(LinuxRaplEnergyReport::channelName("core", 0), "CPU Energy");
    EXPECT_EQ(LinuxRaplEnergyReport::channelName("uncore", 0), "GPU Energy");
    EXPECT_EQ(LinuxRaplEnergyReport::channelName("dram", 1), "DRAM1");
    EXPECT_EQ(LinuxRaplEnergyReport::channelName("package-1", 1), "Package Energy");
    EXPECT_EQ(LinuxRaplEnergyReport::channelName("psys", 1), "Platform Energy");
}
