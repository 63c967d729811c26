/*
 * Measures opening the popover on battery. A ready model (20 application groups, three groups for
 * the rest of the machine, one recommendation and two hidden groups) becomes a header and a
 * battery screen, laid out 320 pixels wide and painted once per iteration. The inputs and the
 * header model are built before the loop. The widgets, the layout and the image are rebuilt in
 * every iteration, so their construction counts in the time.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/PopoverHeaderModel.h"
#include "desktop/popover/BatteryScreen.h"
#include "desktop/popover/PopoverHeader.h"

using namespace vantorel;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_paint_popover";
    static char* argv[] = {name, nullptr};
    // The offscreen platform is set before construction, and the static argc and argv outlive the
    // application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

constexpr int applications = 20;
constexpr int processes = 300;

// What the model hands the battery screen: 300 processes in 20 applications,
// the rest of the machine in its three parts, a few applications hidden.
BatteryScreen::Inputs model() {
    BatteryScreen::Inputs in;
    std::vector<ConsumptionViewModel::Group> groups;
    for (int a = 0; a < applications; ++a) {
        ConsumptionViewModel::Group g;
        g.id = "org.example.Application" + std::to_string(a);
        g.name = "Application " + std::to_string(a);
        // Watts fall from 3.6 for application 0 to 0.37 for application 19; each fraction is the
        // watts divided by 20.
        g.watts = 0.2 + (applications - a) * 0.17;
        g.consumedFraction = g.watts / 20;
        g.isRunning = g.isActive = true;
        g.savingsTrusted = a < 5;
        g.wattsLow = g.watts * 0.8;
        // Ranges from 0.03 to 0.07, repeating every five applications.
        g.stretchLow = 0.02 + 0.01 * (5 - a % 5);
        g.equivalentMinutes = 40.0 / (a + 1);
        g.bundleIDs = {g.id};
        // Application a gets processes a, a + 20, and so on: 15 each.
        for (int k = a; k < processes; k += applications) {
            ConsumptionViewModel::Process p;
            p.name = "helper-" + std::to_string(k);
            p.pid = 2'000 + k;
            g.pids.push_back(p.pid);
            g.processes.push_back(p);
        }
        groups.push_back(std::move(g));
    }
    auto rest = [](const char* id, double watts) {
        ConsumptionViewModel::Group g;
        g.id = id;
        g.name = id;
        g.watts = watts;
        g.consumedFraction = watts / 20;
        // Only the group named hardware is marked as hardware; the other two count as
        // unattributed.
        g.isHardware = std::string(id) == "hardware";
        g.isUnattributed = !g.isHardware;
        return g;
    };
    groups.push_back(rest("hardware", 5.1));
    groups.push_back(rest("unattributed-cpu", 0.6));
    groups.push_back(rest("unattributed-gpu-ane", 0.9));
    // The breakdown lands on the last group pushed, unattributed-gpu-ane, and its shares sum to
    // 100%.
    groups.back().breakdown = {{.id = "render", .name = "Rendering", .consumedPct = 70},
                               {.id = "video", .name = "Video", .consumedPct = 30, .note = "Decoding and encoding"}};
    in.consumption.kind.grouped = std::move(groups);
    in.consumption.horizonMinutes = 30;
    in.header.timeToEmptyMinutes = 190;
    in.header.chargePercent = 64;
    in.header.dischargeWatts = 12;
    // Recommends quitting application 0, whose 3.6 W matches its group.
    in.recommendation = {Recommendation::QuitApp{.groupID = "org.example.Application0",
                                                 .name = "Application 0",
                                                 .watts = 3.6,
                                                 .stretchLow = 0.3,
                                                 .stretchHigh = 0.4}};
    // Indexes the vector after it has been moved into the inputs, copying the last two application
    // groups.
    in.hiddenGroups = {in.consumption.kind.grouped[18], in.consumption.kind.grouped[19]};
    in.appsExpanded = in.systemExpanded = true;
    return in;
}

// Opening the popover on battery: the header and the battery screen built
// from a model that is ready, laid out at the popover's width and painted
// once. Argument: the device pixel ratio, 1 or 2.
void BM_OpenPopoverOnBattery(benchmark::State& state) {
    app();
    const auto inputs = model();
    const auto header = PopoverHeaderModel::onBattery(inputs.header, Instant::fromSeconds(1'714'564'800),
                                                      EnergyMode::automatic);
    const auto ratio = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The unique_ptr owns the top widget. The layout and both children are parented to it, so
        // all of them are destroyed at the end of each iteration.
        auto popover = std::make_unique<QWidget>();
        popover->setAttribute(Qt::WA_DontShowOnScreen);
        auto* column = new QVBoxLayout(popover.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new PopoverHeader(header, {}));
        column->addWidget(new BatteryScreen(inputs, {}));
        // Sized as the popover window sizes its content: the height for its width.
        popover->setFixedSize(320, popover->heightForWidth(320));
        popover->show();
        QImage image(popover->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        popover->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        // Records the height that heightForWidth gave for 320 pixels.
        state.counters["height"] = popover->height();
    }
}
BENCHMARK(BM_OpenPopoverOnBattery)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
