/*
 * Builds the statistics window's screenshot scenes: the session and history tabs, plus the
 * application, period, night and session pages, each full, empty or in a special state. full(),
 * live(), adapter() and empty() each build a StatsSnapshot from scratch around kNow, while
 * session(i) and night() supply sessions and a slept gap. Scene lambdas adjust copies of these
 * before passing them to StatsPages or a view. Every factory runs under pinned(), so each scene
 * holds one fixed locale and zone.
 */
#include "StatsScenes.h"

#include <QWidget>

#include "core/analysis/AppPeriodHistory.h"
#include "core/support/LocaleContext.h"
#include "desktop/stats/HistoryTabView.h"
#include "desktop/stats/PeriodBreakdownView.h"
#include "desktop/stats/StatsPages.h"

namespace vantorel {
namespace {

Instant utc(const char* identifier) { return *Instant::parseIdentifier(identifier); }

const Instant kNow = utc("2025-03-12T12:00:00Z");

SessionSummary session(int i) {
    SessionSummary s;
    s.id = "s" + std::to_string(i);
    // Session i starts 12 h × (i + 1) − 30 min before kNow and lasts 9000 s, so session 0 runs
    // 00:30 to 03:00 UTC and each older one starts twelve hours earlier.
    s.startedAt = kNow.addingSeconds(-43200.0 * (i + 1) + 1800);
    s.endedAt = s.startedAt.addingSeconds(9000);
    s.measuredSeconds = 8700;
    s.energyWh = 21.5 - i;
    s.startChargePercent = 92 - i;
    s.endChargePercent = 58.6 - i;
    s.topApps = {{.name = "Editor", .iconPath = std::nullopt, .share = 0.46},
                 {.name = "Browser", .iconPath = std::nullopt, .share = 0.21},
                 {.name = (i % 2 ? "Chat" : "Mail"), .iconPath = std::nullopt, .share = 0.06},
                 {.name = "Terminal", .iconPath = std::nullopt, .share = 0.03}};
    s.topAppName = "Editor";
    s.baselineShare = 0.33;
    // The two parts add up to the 0.33 baselineShare.
    s.baselineParts = {{"hardware", 0.25}, {"unattributed-cpu", 0.08}};
    s.powerProfile = {7.5, 9.1, 0, 12.4, 8.2, 6.1, 5.8, 9.9, 10.2, 7.7, 6.4, 5.2};
    return s;
}

StatsSnapshot full() {
    StatsSnapshot s;
    s.now = kNow;
    s.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 185, .dischargeWatts = 8.6, .sessionMinutes = 40});
    std::vector<ConsumptionViewModel::Group> groups;
    const std::pair<const char*, double> apps[] = {{"Editor", 3.1}, {"Browser", 2.4}, {"Chat", 0.9}, {"Mail", 0.3},
                                                    {"Terminal", 0.2}};
    // Each fraction is watts / 8.6 and each minute count is watts × 4, e.g. Editor 3.1 W gives
    // 0.36 and 12.4 minutes. The five applications plus 1.7 W of hardware add up to 8.6 W.
    for (const auto& [name, watts] : apps) {
        ConsumptionViewModel::Group g;
        g.id = name;
        g.name = name;
        g.watts = watts;
        g.consumedFraction = watts / 8.6;
        g.spentMinutes = watts * 4;
        g.isRunning = true;
        groups.push_back(g);
    }
    // Hardware has no spent minutes and is appended after the applications.
    ConsumptionViewModel::Group hardware;
    hardware.id = "hardware";
    hardware.name = "hardware";
    hardware.isHardware = true;
    hardware.watts = 1.7;
    hardware.consumedFraction = 1.7 / 8.6;
    groups.push_back(hardware);
    s.consumption.kind = ConsumptionViewModel::Kind::makeGrouped(groups);
    s.consumption.periodWatts = 8.6;
    s.consumption.coveredMinutes = 40;
    s.consumption.horizonMinutes = 5;
    s.consumption.poolStretchLow = 0.18;
    // Nine finished sessions, newest first; none is running, and sessionsSince is the oldest one's
    // start.
    for (int i = 0; i < 9; ++i) s.sessions.push_back(session(i));
    s.sessionsSince = s.sessions.back().startedAt;
    s.runningSessionID = std::nullopt;
    return s;
}

// A battery session's first minutes: nothing stored, the live shares only.
StatsSnapshot live() {
    StatsSnapshot s;
    s.now = kNow;
    s.header = HeaderViewModel::onBattery({.timeToEmptyMinutes = 240, .dischargeWatts = 9.2, .sessionMinutes = 3});
    std::vector<ConsumptionViewModel::Group> groups;
    const std::pair<const char*, double> shares[] = {{"Editor", 0.38}, {"Browser", 0.22}, {"Chat", 0.08},
                                                      {"Mail", 0.04}};
    // Each live row's watts are share × 9.2, e.g. Editor 0.38 gives about 3.5 W; with hardware's
    // 0.28 the shares add up to 1.0.
    for (const auto& [name, share] : shares)
        groups.push_back(ConsumptionViewModel::Group::live(name, name, std::nullopt, share, share * 9.2, false, true));
    groups.push_back(ConsumptionViewModel::Group::live("hardware", "Screen and system", std::nullopt, 0.28,
                                                       0.28 * 9.2, true, true));
    ConsumptionViewModel list;
    list.kind = ConsumptionViewModel::Kind::makeGrouped(groups);
    list.periodWatts = 9.2;
    list.coveredMinutes = 3;
    list.horizonMinutes = 3;
    // Only liveNow is filled; consumption and sessions keep their defaults.
    s.liveNow = list;
    return s;
}

// On the adapter: where its watts go, the adapter's rows below.
StatsSnapshot adapter() {
    StatsSnapshot s;
    s.now = kNow;
    s.header = HeaderViewModel::onAC({});
    ACPowerBreakdown b;
    b.adapterWatts = 38;
    b.machineWatts = 14.5;
    b.measuredSeconds = 300;
    // The three rows total 9.1 W of the 14.5 W the machine draws, out of 38 W from a 65 W adapter.
    b.rows = {{.id = "editor", .name = "Editor", .watts = 5.1}, {.id = "browser", .name = "Browser", .watts = 3.2},
              {.id = "chat", .name = "Chat", .watts = 0.8}};
    s.adapterPower = b;
    s.adapterRatingWatts = 65;
    s.adapterName = "USB-C 65 W";
    s.sessions = {session(0)};
    return s;
}

StatsSnapshot empty() {
    StatsSnapshot s;
    s.now = kNow;
    // Only now and an AC header are set; there are no sessions, consumption or sessionsSince.
    s.header = HeaderViewModel::onAC({});
    return s;
}

SelectedNight night() {
    SelectedNight n;
    n.gap.kind = SessionGap::Kind::slept;
    n.gap.startedAt = utc("2025-03-11T22:10:00Z");
    n.gap.endedAt = utc("2025-03-12T06:20:00Z");
    n.gap.startChargePercent = 64;
    n.gap.endChargePercent = 61;
    n.gap.sleptSeconds = 27600;
    n.summary.wakeCount = 14;
    n.summary.awakeSeconds = 840;
    n.summary.sleptSeconds = 27600;
    n.summary.spanSeconds = 29400;
    // Counts 8 + 5 + 1 add up to wakeCount 14, and seconds 420 + 380 + 40 add up to awakeSeconds
    // 840.
    n.summary.causes = {{.reason = SleepEpisode::WakeReason::network, .count = 8, .seconds = 420, .requester = std::nullopt},
                        {.reason = SleepEpisode::WakeReason::maintenance, .count = 5, .seconds = 380,
                         .requester = "com.example.backup"},
                        {.reason = SleepEpisode::WakeReason::user, .count = 1, .seconds = 40, .requester = std::nullopt}};
    return n;
}

// Fixed zone and language, so pictures compare across machines.
template <class F>
std::function<QWidget*()> pinned(F build) {
    return [build] {
        static ScopedLocale locale(LocaleContext("en_US", "Europe/Berlin"));
        return build();
    };
}

} // namespace

std::vector<Scene> StatsScenes::all() {
    const StatsPages::Actions none;
    return {
        {"stats-session-full", 720, pinned([none] { return StatsPages::sessionTab(full(), false, none); })},
        {"stats-session-empty", 720, pinned([none] { return StatsPages::sessionTab(empty(), false, none); })},
        {"stats-session-live", 720, pinned([none] { return StatsPages::sessionTab(live(), false, none); })},
        {"stats-session-adapter", 720, pinned([none] { return StatsPages::sessionTab(adapter(), false, none); })},
        {"stats-session-expanded", 720, pinned([none] { return StatsPages::sessionTab(full(), true, none); })},
        {"stats-history-full", 720,
         pinned([none] { return StatsPages::historyTab(full(), StatsPeriod{StatsPeriod::month}, false, none); })},
        {"stats-history-expanded", 720,
         pinned([none] { return StatsPages::historyTab(full(), StatsPeriod{StatsPeriod::month}, true, none); })},
        {"stats-history-breakdown-open", 720, pinned([none] {
             // Built directly rather than through StatsPages. apply() runs before breakdown() is
             // touched, and the period is all time.
             auto* page = new HistoryTabView(none);
             page->apply({.snapshot = full(), .period = StatsPeriod{StatsPeriod::allTime}});
             page->breakdown()->setShowsAll(true);
             return page;
         })},
        {"stats-history-first-run", 720,
         pinned([none] { return StatsPages::historyTab(empty(), StatsPeriod{StatsPeriod::week}, false, none); })},
        {"stats-history-empty-period", 720, pinned([none] {
             auto s = empty();
             // A start long before the selected week with still no sessions, where
             // stats-history-first-run keeps empty()'s default.
             s.sessionsSince = utc("2024-01-05T10:00:00Z");
             return StatsPages::historyTab(s, StatsPeriod{StatsPeriod::week}, false, none);
         })},
        {"stats-app", 720, pinned([none] {
             const auto s = full();
             const auto group = s.consumption.asPeriod().groups.front();
             return StatsPages::appPage(s, group, none);
         })},
        {"stats-app-quit-confirm", 720, pinned([none] {
             auto s = full();
             s.quitFlow = QuitFlow::confirmSignal("Terminal");
             const auto groups = s.consumption.asPeriod().groups;
             // Index 4 needs at least five period groups; full() supplies six.
             return StatsPages::appPage(s, groups[4], none);
         })},
        {"stats-app-quit-gone", 720, pinned([none] {
             auto s = full();
             // Marks the first row's application as gone while its group is still passed to the
             // page.
             s.quitFlow = QuitFlow::gone("Editor");
             return StatsPages::appPage(s, s.consumption.asPeriod().groups.front(), none);
         })},
        {"stats-app-empty", 720, pinned([none] {
             // A group that the empty snapshot does not contain.
             PeriodConsumption::Group group;
             group.id = "gone";
             group.name = "Gone";
             return StatsPages::appPage(empty(), group, none);
         })},
        {"stats-period-app", 720, pinned([none] {
             const auto s = full();
             return StatsPages::periodAppPage(AppPeriodHistory::make("Editor", std::nullopt, s.sessions),
                                              StatsPeriod{StatsPeriod::month}, false, s, none);
         })},
        {"stats-period-app-empty", 720, pinned([none] {
             // An application history made from no sessions at all.
             return StatsPages::periodAppPage(AppPeriodHistory::make("Editor", std::nullopt, {}),
                                              StatsPeriod{StatsPeriod::week}, false, empty(), none);
         })},
        {"stats-night", 720, pinned([none] { return StatsPages::nightPage(night(), false, none); })},
        {"stats-night-empty", 720, pinned([none] {
             auto n = night();
             // Keeps the gap but clears every wake count, duration and cause.
             n.summary = NightSummary{};
             return StatsPages::nightPage(n, false, none);
         })},
        {"stats-session-page", 720, pinned([none] { return StatsPages::sessionPage(full(), session(0), none); })},
        {"stats-session-page-empty", 720, pinned([none] {
             auto s = session(0);
             s.topApps.clear();
             // No top apps and a zero end charge on an otherwise normal session.
             s.endChargePercent = 0;
             return StatsPages::sessionPage(empty(), s, none);
         })},
    };
}

} // namespace vantorel
