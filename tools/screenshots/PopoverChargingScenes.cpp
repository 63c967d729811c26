/*
 * Builds the fixture scenes for the popover's charging screen. Each scene lambda fills a
 * ChargingScreenModel::Input from the small builders below (state, health, power, lastSession).
 * screen() then stacks a PopoverHeader, a one-pixel rule and the ChargingScreen in a column with
 * no margins. Every input gets the same fixed moment as now, so figures derived from the clock
 * come out alike on every run. The deficit scenes give a negative net wattage, clear the time to
 * full, and vary whether adapter delivery and application rows are known.
 */
#include "PopoverChargingScenes.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "core/viewmodel/ChargingScreenModel.h"
#include "core/viewmodel/PopoverHeaderModel.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/popover/ChargingScreen.h"
#include "desktop/popover/PopoverHeader.h"

namespace vantorel {

namespace {

// A fixed clock that screen() puts into every input, so relative times in the pictures do not
// depend on when they are made.
const Instant kNow = *Instant::parseIdentifier("2025-03-12T15:00:00Z");

// A one-pixel separator painted in the palette's separator colour, so it follows whichever
// appearance the renderer has set.
class Rule final : public QWidget {
public:
    Rule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), DSColorResolver::color(DSColor::separator, palette()));
    }
};

// The row's id and name are the same string, and `running` defaults to true.
ACPowerBreakdown::Row row(const char* name, double watts, bool running = true) {
    ACPowerBreakdown::Row r;
    r.id = name;
    r.name = name;
    r.watts = watts;
    r.isRunning = running;
    return r;
}

// totalAppCount is the number of listed rows plus 9, so the breakdown reports more applications
// than it lists. baselineWatts is the machine draw minus the rows' sum: for busy(), 23.6 − (6.2 +
// 3.4 + 1.1) = 12.9 W.
ACPowerBreakdown power(double machine, double adapter, std::vector<ACPowerBreakdown::Row> rows) {
    ACPowerBreakdown p;
    p.machineWatts = machine;
    p.adapterWatts = adapter;
    p.rows = std::move(rows);
    p.totalAppCount = static_cast<std::int64_t>(p.rows.size()) + 9;
    double apps = 0;
    for (const auto& r : p.rows) apps += r.watts;
    p.baselineWatts = machine - apps;
    p.graphicsWatts = 1.2;
    p.cpuWithoutOwnerWatts = 0.8;
    p.measuredSeconds = 150;
    return p;
}

// A fresh meter on a 65 W adapter, with 48 min to full and 38 Wh remaining unless a scene
// overrides them. `delivered` defaults to 45 W, and nullopt leaves the adapter's delivery unknown.
ChargingState state(double percent, std::optional<double> net, std::optional<double> delivered = 45) {
    ChargingState s;
    s.isMeterFresh = true;
    s.chargePercent = percent;
    s.netWatts = net;
    s.adapterWatts = 65;
    s.adapterPassport = AdapterPassport{.name = "USB-C Power Adapter", .watts = 65};
    s.adapterDeliveredWatts = delivered;
    s.timeToFullMinutes = 48;
    s.remainingWh = 38;
    return s;
}

// Passing nullopt gives a health reading without a cycle count, as the held scene does.
BatteryHealth health(std::optional<std::int64_t> cycles = 312) {
    BatteryHealth h;
    h.maxCapacityPercent = 90;
    h.cycleCount = cycles;
    return h;
}

SessionSummary lastSession() {
    SessionSummary s;
    s.id = "2025-03-11T08:00:00Z";
    s.startedAt = *Instant::parseIdentifier("2025-03-11T08:00:00Z");
    // The session spans 3 h 25 min but measuredSeconds covers 3 h, so 25 minutes of it count as
    // unmeasured.
    s.endedAt = s.startedAt.addingSeconds(3 * 3600 + 25 * 60);
    s.measuredSeconds = 3 * 3600;
    s.startChargePercent = 96;
    s.endChargePercent = 41;
    s.topApps = {{"Firefox", std::nullopt, 0.38}};
    return s;
}

// The charging screen as the popover shows it: its header, the rule and the body.
QWidget* screen(ChargingScreenModel::Input in) {
    // Overwritten here, so the scene lambdas can leave now out.
    in.now = kNow;
    // The header gets the machine's draw only when the input carries a power breakdown.
    const auto machine = in.power ? std::optional(in.power->machineWatts) : std::nullopt;
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PopoverHeader(PopoverHeaderModel::onAC(in.state, machine, EnergyMode::automatic),
                                        {.openSettings = [] {}}));
    layout->addWidget(new Rule);
    ChargingScreen::Actions actions{.openBatterySettings = [] {}};
    layout->addWidget(new ChargingScreen(ChargingScreenModel::make(in), std::move(actions)));
    return root;
}

// Shared by three scenes: a machine draw of 23.6 W on a 45 W adapter, with rows summing to 10.7 W.
ACPowerBreakdown busy() { return power(23.6, 45, {row("Firefox", 6.2), row("Code", 3.4), row("Slack", 1.1)}); }

} // namespace

std::vector<Scene> popoverChargingScenes() {
    return {
        {"popover-charging-care", 320,
         [] {
             // The same state as the next scene, but with a displayed health of 87.5 set beside
             // the reading's 90 percent maximum capacity.
             return screen({.state = state(55, 20), .health = health(), .displayedHealthPercent = 87.5, .power = busy()});
         }},
        {"popover-charging-care-open", 320,
         [] {
             // The care scene with both the applications and the system groups opened.
             return screen({.state = state(55, 20),
                            .health = health(),
                            .power = busy(),
                            .appsExpanded = true,
                            .systemExpanded = true});
         }},
        {"popover-charging-held", 320,
         [] {
             // Held at 80 percent with a net of 0.1 W under a system limit; the time to full is
             // cleared and the health has no cycle count.
             auto s = state(80, 0.1);
             s.chargeHold = ChargeHold::systemLimit;
             s.timeToFullMinutes.reset();
             return screen({.state = s, .health = health(std::nullopt)});
         }},
        {"popover-charging-idle", 320, [] { return screen({.state = state(64, 12)}); }},
        {"popover-charging-receipt", 320,
         [] { return screen({.state = state(72, 25), .health = health(), .power = busy(), .receipt = lastSession()}); }},
        {"popover-charging-deficit", 320,
         [] {
             // The net is −9.5 W while the adapter delivers 30 W. The rows sum to 24.5 W of the
             // machine's 39.6 W, which leaves a baseline of 15.1 W.
             auto s = state(48, -9.5, 30);
             s.timeToFullMinutes.reset();
             return screen({.state = s,
                            .health = health(),
                            .power = power(39.6, 30, {row("Blender", 18.4), row("Firefox", 4.1), row("Code", 2)})});
         }},
        {"popover-charging-deficit-unknown", 320,
         [] {
             // Only one 1.1 W row against 36.2 W, so almost all of the draw, 35.1 W, falls into
             // the baseline.
             auto s = state(48, -6, 30);
             s.timeToFullMinutes.reset();
             return screen({.state = s, .health = health(), .power = power(36.2, 30, {row("Firefox", 1.1)})});
         }},
        {"popover-charging-no-inflow", 320,
         [] {
             // The adapter's delivery is unknown and there is no power breakdown, so the header
             // gets no machine draw.
             auto s = state(48, -8, std::nullopt);
             s.timeToFullMinutes.reset();
             return screen({.state = s, .health = health()});
         }},
    };
}

} // namespace vantorel
