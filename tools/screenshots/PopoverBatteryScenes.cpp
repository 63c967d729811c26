/*
 * Builds the popover battery scenes from hand-made BatteryScreen inputs, and the live demo screen
 * over the shared DemoModel. inputs() fills a fixed header, the groups and a recommendation, all
 * at the fixed time kNow. popover() stacks the header, a one-pixel rule and the battery screen in
 * a frame whose height comes from its content at 320 wide. Every callback is a no-op. graphicsOpen
 * also shows its widget off screen, clicks the graphics row and waits for the resulting animations
 * before returning.
 */
#include "PopoverBatteryScenes.h"
#include "DemoModel.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QVBoxLayout>

#include "core/viewmodel/PopoverHeaderModel.h"
#include "core/text/Strings.h"
#include "core/viewmodel/PopoverNavigation.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/popover/BatteryScreen.h"
#include "desktop/popover/MainScreen.h"
#include "desktop/popover/PopoverHeader.h"
#include "desktop/popover/RecommendationCard.h"

namespace vantorel {

namespace {

using Group = ConsumptionViewModel::Group;
// A fixed time used for the header, the screen's inputs and the cards, so every picture is the
// same on every run.
const Instant kNow = Instant::fromSeconds(1'765'700'000);

class Rule final : public QWidget {
public:
    Rule() { setFixedHeight(1); }

protected:
    // Fills the whole one-pixel height with the separator colour resolved against the widget's
    // palette.
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), DSColorResolver::color(DSColor::separator, palette()));
    }
};

// A running, active application group. Its consumed fraction is watts over 12, so 3.2 W gives
// about 0.27. Only when minutes is above 0, even 0.5, does it get savings data: trusted, a low
// estimate of 0.8 times watts (3.2 becomes 2.56), a low stretch of 0.1 and its own id as its one
// bundle id.
Group app(const char* name, double watts, double minutes = 0, bool running = true) {
    Group g;
    g.id = std::string("org.example.") + name;
    g.name = name;
    g.watts = watts;
    g.consumedFraction = watts / 12;
    g.isRunning = running;
    g.isActive = true;
    if (minutes > 0) {
        g.savingsTrusted = true;
        g.wattsLow = watts * 0.8;
        g.stretchLow = 0.1;
        g.equivalentMinutes = minutes;
        g.bundleIDs = {g.id};
    }
    return g;
}

// Only the id "hardware" makes a hardware group; every other id is marked unattributed.
Group rest(const char* id, double watts) {
    Group g;
    g.id = id;
    g.name = id;
    g.watts = watts;
    g.consumedFraction = watts / 12;
    g.isHardware = std::string(id) == "hardware";
    g.isUnattributed = !g.isHardware;
    return g;
}

BatteryScreen::Inputs inputs(std::vector<Group> groups, Recommendation recommendation) {
    BatteryScreen::Inputs in;
    // The header's numbers agree with each other: 190 minutes is the 3 hr 10 min shown, at 64%
    // charge and 9 W.
    in.header.timeToEmptyMinutes = 190;
    in.header.timeToEmpty = "3 hr 10 min";
    in.header.chargePercent = 64;
    in.header.dischargeWatts = 9;
    in.header.sessionMinutes = 124;
    in.consumption.kind.grouped = std::move(groups);
    in.consumption.horizonMinutes = 30;
    in.recommendation = std::move(recommendation);
    in.now = kNow;
    return in;
}

// As tall as the popover window makes it: the height its content needs at its width.
class PopoverFrame final : public QWidget {
public:
    // The height is always computed for a width of 320, whatever width the frame actually has.
    QSize minimumSizeHint() const override { return {0, heightForWidth(320)}; }
};

QWidget* popover(const BatteryScreen::Inputs& in) {
    auto* root = new PopoverFrame;
    auto* column = new QVBoxLayout(root);
    // The window's height is set from its width, as the popover's is.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header is built for the on-battery state at kNow in automatic energy mode.
    column->addWidget(new PopoverHeader(PopoverHeaderModel::onBattery(in.header, kNow, EnergyMode::automatic), {}));
    column->addWidget(new Rule);
    column->addWidget(new BatteryScreen(in, {.onQuit = [](const std::string&) {},
                                             .onOpenDetail = [](const std::string&) {},
                                             .onOpenStats = [] {},
                                             .onOpenMethodology = [](MethodologyTopic) {},
                                             .onOpenNight = [](const SessionGap&) {},
                                             .onOpenFact = [](const PopoverFact::Destination&) {}}));
    return root;
}

// A quit recommendation for the browser group, matching its 3.2 W, with a stretch range of 0.14 to
// 0.3.
QWidget* withQuit() {
    return popover(inputs({app("Firefox", 3.2, 26), app("Slack", 1.3, 8), app("Terminal", 0.4), rest("hardware", 4.1)},
                          {Recommendation::QuitApp{.groupID = "org.example.Firefox",
                                                   .name = "Firefox",
                                                   .watts = 3.2,
                                                   .stretchLow = 0.14,
                                                   .stretchHigh = 0.3}}));
}

QWidget* nothingToQuit() {
    // The pool is the two apps' watts, 0.6 + 0.3 = 0.9, and the machine total adds the 5.3 W of
    // hardware, giving 6.2.
    auto in = inputs({app("Editor", 0.6), app("Music", 0.3), rest("hardware", 5.3)},
                     {Recommendation::NothingToDo{.poolWatts = 0.9, .machineWatts = 6.2}});
    in.appsExpanded = true;
    return popover(in);
}

// Eight apps and three system groups. The last group, the GPU one, gets a two-part breakdown of
// 68% and 32%, adding up to 100.
std::vector<Group> many() {
    auto g = std::vector<Group>{app("Firefox", 3.2, 26),    app("Visual Studio Code — a long window title", 1.7, 12),
                                app("Slack", 1.2, 0.5),      app("Spotify", 0.9),
                                app("Thunderbird", 0.6),     app("Files", 0.3, 0, false),
                                app("Terminal", 0.2),        app("Calendar", 0.1),
                                rest("hardware", 3.9),       rest("unattributed-cpu", 0.7),
                                rest("unattributed-gpu-ane", 0.8)};
    g.back().breakdown = {{.id = "render", .name = "Compositing", .consumedPct = 68},
                          {.id = "video", .name = "Video", .consumedPct = 32, .note = "Decoding in the browser's player"}};
    return g;
}

QWidget* manyCollapsed() {
    // The pool is the eight apps' sum, 8.2 W, and the machine total adds 3.9 + 0.7 + 0.8 of system
    // groups, giving 13.6.
    auto in = inputs(many(), {Recommendation::SpreadOut{.poolWatts = 8.2, .machineWatts = 13.6, .stretchLow = 0.3}});
    in.hiddenGroups = {app("Backup", 0.5), app("Chat", 0.2)};
    return popover(in);
}

QWidget* manyExpanded() {
    // Same groups with an untrusted recommendation, and both the app and system sections opened.
    auto in = inputs(many(), {Recommendation::Untrusted{.groupID = "org.example.Firefox", .name = "Firefox", .watts = 3.2}});
    in.hiddenGroups = {app("Backup", 0.5), app("Chat", 0.2)};
    in.appsExpanded = in.systemExpanded = true;
    return popover(in);
}

// The graphics row opened on its parts, as a click leaves it once its height has settled.
QWidget* graphicsOpen() {
    auto* root = manyExpanded();
    // Laid out at its width first, as on screen.
    root->setAttribute(Qt::WA_DontShowOnScreen);
    // Sized to 320 by the frame's minimum height before showing, so the rows have their final
    // geometry before the click.
    root->resize(320, root->minimumSizeHint().height());
    root->show();
    // Triggers every row whose title is the graphics baseline string; if no row matches, nothing
    // opens.
    for (auto* row : root->findChildren<DSAppRowView*>())
        if (row->row().title == Strings::statsBaselineGraphics()) row->trigger();
    // Until every animation the click started has ended, however busy the machine.
    QApplication::processEvents();
    // True while any animation under the root is not stopped.
    const auto running = [root] {
        for (const auto* a : root->findChildren<QAbstractAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped) return true;
        return false;
    };
    // Pumps events in 20 ms slices until all animations stop, giving up after 10 seconds.
    QElapsedTimer waited;
    waited.start();
    while (running() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass delivers what the last animation step queued before the widget is hidden for
    // capture.
    QApplication::processEvents();
    root->hide();
    return root;
}

// The rest opened with nothing to divide it into: its note instead of rows.
QWidget* restUndivided() {
    // The pool is the editor's 2.1 W and the machine total adds 5.9 W of hardware, giving 8.
    auto in = inputs({app("Editor", 2.1, 9), rest("hardware", 5.9)},
                     {Recommendation::NothingToDo{.poolWatts = 2.1, .machineWatts = 8}});
    in.appsExpanded = in.systemExpanded = true;
    return popover(in);
}

// Every kind of card at the popover's inner width.
QWidget* cards() {
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    // A previous session from six to three hours before kNow, falling from 92% to 61%.
    SessionSummary previous;
    previous.id = "s";
    previous.startedAt = kNow.addingSeconds(-6 * 3600);
    previous.endedAt = kNow.addingSeconds(-3 * 3600);
    previous.startChargePercent = 92;
    previous.endChargePercent = 61;
    // A night gap from nine hours to one hour before kNow: 8 hours in all, 7.5 of them asleep,
    // falling from 80% to 74%.
    const SessionGap night{.startedAt = kNow.addingSeconds(-9 * 3600),
                           .endedAt = kNow.addingSeconds(-1 * 3600),
                           .startChargePercent = 80,
                           .endChargePercent = 74,
                           .sleptSeconds = 7.5 * 3600};
    // Four device recommendations with different names and watts, then a sleep card, a fact card
    // and the still-measuring card.
    const Recommendation cases[] = {
        {Recommendation::UnplugDevice{.name = "Sam's iPhone", .watts = 4.6}},
        {Recommendation::UnplugDevice{.name = "Magic Keyboard", .watts = 1.4}},
        {Recommendation::UnplugDevice{.name = "Work iPad", .watts = 7.8}},
        {Recommendation::UnplugDevice{.name = "Garden Lamp", .watts = 2.5}},
        {Recommendation::Slept{.gap = night, .wakeCount = 3}},
        {Recommendation::Fact{{.text = "The battery holds 88% of what it held new.",
                               .destination = PopoverFact::Destination::battery(),
                               .detail = "Measured over the last 40 charges.",
                               .label = std::nullopt}}},
        {Recommendation::StillMeasuring{}},
    };
    for (const auto& r : cases) {
        // Every card gets the same context: 190 minutes to empty, 9 W, the previous session and
        // kNow.
        column->addWidget(new RecommendationCard(r, {.tteMinutes = 190, .machineWatts = 9, .previousSession = previous,
                                                     .now = kNow},
                                                 {.onOpenSession = [](const std::string&) {},
                                                  .onOpenNight = [](const SessionGap&) {},
                                                  .onOpenFact = [](const PopoverFact::Destination&) {}}));
    }
    column->addStretch(1);
    return root;
}

} // namespace

// What `--demo` shows: the popover's screen over the content model in
// demonstration mode.
QWidget* demonstration() {
    // The navigation is a function-local static bound to the shared model, so repeated calls reuse
    // it while each call builds a new screen.
    auto& demo = DemoModel::shared();
    static PopoverNavigation navigation(*demo.model, {});
    return new MainScreen(*demo.model, navigation, {});
}

// Every scene is laid out at the popover's width of 320.
std::vector<Scene> popoverBatteryScenes() {
    return {
        {"popover-battery-quit", 320, withQuit},
        {"popover-battery-nothing", 320, nothingToQuit},
        {"popover-battery-many-collapsed", 320, manyCollapsed},
        {"popover-battery-many-expanded", 320, manyExpanded},
        {"popover-battery-graphics-open", 320, graphicsOpen},
        {"popover-battery-rest-undivided", 320, restUndivided},
        {"popover-battery-cards", 320, cards},
        {"popover-demo", 320, demonstration},
    };
}

} // namespace vantorel
