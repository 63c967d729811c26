/*
 * Builds screenshot scenes for the session tab's energy chart and the application pages from fixed
 * fixture data around a noon instant. full() is the base snapshot; filtered() and the app-history
 * scenes copy it and then trim or extend it, and history() supplies the per-application chart
 * state. Every factory is wrapped by pinned(), which fixes locale and zone before building.
 */
#include "StatsChartScenes.h"

#include <QWidget>

#include "core/analysis/AppPeriodHistory.h"
#include "core/support/LocaleContext.h"
#include "desktop/stats/AppPageView.h"
#include "desktop/stats/StatsPages.h"

namespace vantorel {
namespace {

// Dereferences the parse result unchecked, so every identifier passed here must parse.
Instant utc(const char* identifier) { return *Instant::parseIdentifier(identifier); }

const Instant kNow = utc("2025-03-12T12:00:00Z");
const Instant kStart = utc("2025-03-12T09:00:00Z");

// The id joins name and pid, e.g. "Editor4120", so helper processes that share a name stay
// distinct; path defaults to empty.
ConsumptionViewModel::Process process(std::string name, double fraction, int pid, std::string path = {}) {
    ConsumptionViewModel::Process p;
    p.id = name + std::to_string(pid);
    p.name = std::move(name);
    p.consumedFraction = fraction;
    p.pid = pid;
    p.path = std::move(path);
    return p;
}

// consumedFraction divides by 9.4 W, the period total used in full(), e.g. Browser 2.6 / 9.4 ≈
// 0.28. Every group is marked running.
ConsumptionViewModel::Group group(const char* name, double watts, double minutes) {
    ConsumptionViewModel::Group g;
    g.id = name;
    g.name = name;
    g.watts = watts;
    g.consumedFraction = watts / 9.4;
    g.spentMinutes = minutes;
    g.isRunning = true;
    return g;
}

SessionSummary session(int i) {
    SessionSummary s;
    s.id = "s" + std::to_string(i);
    // Session 0 is the running one, from kStart to kNow (three hours). Session i > 0 starts i days
    // and two hours before kNow and lasts 9000 s, e.g. i = 1 runs 10:00 to 12:30 UTC on the
    // previous day.
    s.startedAt = i == 0 ? kStart : kNow.addingSeconds(-86400.0 * i - 7200);
    s.endedAt = i == 0 ? kNow : s.startedAt.addingSeconds(9000);
    // Measured time is 300 s short of each span: 10500 of 10800 s for session 0, 8700 of 9000 s
    // for the others.
    s.measuredSeconds = i == 0 ? 10500 : 8700;
    s.energyWh = 26 - i;
    s.startChargePercent = 95 - i;
    s.endChargePercent = 61 - i;
    // Editor's share drops by 0.03 per session, from 0.42 at i = 0 to 0.27 at i = 5.
    s.topApps = {{.name = "Editor", .iconPath = std::nullopt, .share = 0.42 - 0.03 * i},
                 {.name = "Browser", .iconPath = std::nullopt, .share = 0.2}};
    s.topAppName = "Editor";
    s.baselineShare = 0.35;
    return s;
}

// A three-hour session on battery, in twelve quarter-hour buckets.
StatsSnapshot full() {
    StatsSnapshot s;
    s.now = kNow;
    s.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 185, .dischargeWatts = 9.4, .sessionMinutes = 180});
    auto editor = group("Editor", 4.1, 62);
    editor.savingsTrusted = true;
    editor.stretchLow = 0.12;
    editor.processes = {process("Editor", 0.52, 4120, "/usr/bin/editor"),
                        process("Editor Helper (Renderer)", 0.31, 4133),
                        process("Editor Helper (GPU)", 0.17, 4131)};
    std::vector<ConsumptionViewModel::Group> groups{editor, group("Browser", 2.6, 38), group("Chat", 0.9, 12),
                                                    group("Mail", 0.4, 5)};
    // The five rows add up to the 9.4 W period total: 4.1 + 2.6 + 0.9 + 0.4 + 1.4. The hardware
    // row has no minutes and goes last, which filtered() relies on.
    ConsumptionViewModel::Group hardware = group("hardware", 1.4, 0);
    hardware.isHardware = true;
    groups.push_back(hardware);
    s.consumption.kind = ConsumptionViewModel::Kind::makeGrouped(groups);
    s.consumption.periodWatts = 9.4;
    s.consumption.coveredMinutes = 180;
    s.consumption.horizonMinutes = 5;
    s.consumption.poolStretchLow = 0.18;
    // Sessions are appended newest first, so back() is s5, the oldest, which sessionsSince takes;
    // s0 is the running one.
    for (int i = 0; i < 6; ++i) s.sessions.push_back(session(i));
    s.sessionsSince = s.sessions.back().startedAt;
    s.runningSessionID = "s0";
    // Each quarter-hour bucket holds watts × 0.25 h, split 60% applications and 40% baseline. For
    // example, 14.2 W gives 2.13 Wh for applications and 1.42 Wh for baseline. The twelve buckets
    // span kStart to kNow.
    const double watts[] = {7.2, 8.8, 12.5, 10.1, 6.4, 5.9, 9.7, 14.2, 11.0, 8.1, 7.4, 6.8};
    for (int i = 0; i < 12; ++i)
        s.buckets.push_back({.id = kStart.addingSeconds(900.0 * i),
                             .end = kStart.addingSeconds(900.0 * (i + 1)),
                             .appWh = watts[i] * 0.6 / 4,
                             .baselineWh = watts[i] * 0.4 / 4,
                             .measuredSeconds = 900});
    return s;
}

StatsSnapshot filtered() {
    auto s = full();
    ConsumptionViewModel bucket = s.consumption;
    auto list = bucket.kind.grouped;
    // Keeps the first two rows and the last: Editor, Browser, Chat, Mail, hardware becomes Editor,
    // Browser, hardware.
    list.erase(list.begin() + 2, list.end() - 1); // two applications ran in that quarter hour
    bucket.kind = ConsumptionViewModel::Kind::makeGrouped(list);
    // Fifteen minutes, the length of one bucket, instead of the whole period's 180.
    bucket.coveredMinutes = 15;
    s.bucketConsumption = bucket;
    return s;
}

AppPageView::State history() {
    AppPageView::State state;
    const double watts[] = {2.1, 3.4, 5.9, 4.2, 2.8, 2.2, 4.6, 7.1, 5.0, 3.3, 3.9, 4.1};
    for (int i = 0; i < 12; ++i)
        state.history.points.push_back({.id = kStart.addingSeconds(900.0 * i), .watts = watts[i]});
    // Set by hand to match the eighth point, 7.1 W at kStart + 7 × 900 s; the peak date falls two
    // minutes into that bucket. The mean of the twelve points is 48.6 / 12 = 4.05, close to
    // avgWatts.
    state.history.peakWatts = 7.1;
    state.history.peakDate = kStart.addingSeconds(900.0 * 7 + 120);
    state.history.avgWatts = 4.0;
    // The receipt's promised 20 minutes lie in its 18 to 27 range, next to 24 minutes actually
    // gained.
    state.receipt = QuitReceipt{.appName = "Editor",
                                .deltaWatts = 3.6,
                                .minutesGained = 24,
                                .computedAt = utc("2025-03-10T15:00:00Z"),
                                .promisedMinutes = 20,
                                .promisedMinutesLow = 18,
                                .promisedMinutesHigh = 27};
    return state;
}

// A static local exists once per instantiation, and each lambda passed has its own type. So each
// scene constructs its own ScopedLocale on its first build and keeps it until the program ends;
// later builds only call build.
template <class F>
std::function<QWidget*()> pinned(F build) {
    return [build] {
        static ScopedLocale locale(LocaleContext("en_US", "Europe/Berlin"));
        return build();
    };
}

// Takes front() of the period groups, so the list must not be empty.
PeriodConsumption::Group editorGroup(const StatsSnapshot& s) { return s.consumption.asPeriod().groups.front(); }

} // namespace

std::vector<Scene> StatsChartScenes::all() {
    const StatsPages::Actions none;
    const StatsPeriod month{StatsPeriod::month};
    return {
        {"stats-session-chart", 720, pinned([none] { return StatsPages::sessionTab(full(), false, none); })},
        {"stats-session-chart-bucket", 720,
         pinned([none] { return StatsPages::sessionTab(filtered(), false, none, kStart.addingSeconds(900.0 * 7)); })},
        {"stats-app-history", 720, pinned([none, month] {
             const auto s = full();
             return AppPageView::build(s, editorGroup(s), month, history(), none);
         })},
        {"stats-app-history-processes", 720, pinned([none, month] {
             const auto s = full();
             auto state = history();
             state.grouping = AppPage::Grouping::processes;
             return AppPageView::build(s, editorGroup(s), month, state, none);
         })},
        {"stats-app-history-recorded", 720, pinned([none, month] {
             // Gone from the live list: the composition comes from the history.
             auto s = full();
             // Taken before the first row is erased, so the page still receives a group that is no
             // longer in the snapshot's list.
             const auto editor = editorGroup(s);
             auto list = s.consumption.kind.grouped;
             list.erase(list.begin());
             s.consumption.kind = ConsumptionViewModel::Kind::makeGrouped(list);
             auto state = history();
             // Drops the receipt and supplies the process split from the history instead.
             state.receipt.reset();
             state.history.processes = {{.name = "Editor", .energyWh = 1.2, .appEnergyPct = 64},
                                        {.name = "Editor Helper (GPU)", .energyWh = 0.7, .appEnergyPct = 36}};
             return AppPageView::build(s, editor, month, state, none);
         })},
        {"stats-app-history-empty", 720, pinned([none, month] {
             // A bare snapshot on AC with a group it does not contain, and a default page state.
             StatsSnapshot s;
             s.now = kNow;
             s.header = HeaderViewModel::onAC({});
             PeriodConsumption::Group g;
             g.id = "gone";
             g.name = "Gone";
             return AppPageView::build(s, g, month, {}, none);
         })},
        {"stats-period-app-runs", 720, pinned([none] {
             const auto s = full();
             // The period page is built from full()'s six sessions for the month.
             return StatsPages::periodAppPage(AppPeriodHistory::make("Editor", std::nullopt, s.sessions),
                                              StatsPeriod{StatsPeriod::month}, false, s, none);
         })},
    };
}

} // namespace vantorel
