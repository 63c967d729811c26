/*
 * Builds screenshot scenes for the night page, the session detail page and the journal list with
 * per-application icons. session(i) and withRunning() give a list with one running session
 * followed by finished ones, plus two sleep episodes; night(causes) gives a slept gap with a
 * prefix of five wake causes. Each factory runs under pinned(), which fixes locale and zone.
 */
#include "StatsNightScenes.h"

#include <QWidget>

#include "core/support/LocaleContext.h"
#include "core/viewmodel/HistoryTab.h"
#include "desktop/stats/JournalListView.h"
#include "desktop/stats/StatsPages.h"

namespace vantorel {
namespace {

Instant utc(const char* identifier) { return *Instant::parseIdentifier(identifier); }

const Instant kNow = utc("2025-03-12T12:00:00Z");
const char* kIcon = "/usr/share/applications/vim.desktop";

SessionSummary session(int i) {
    SessionSummary s;
    s.id = "s" + std::to_string(i);
    // Session i starts 12 h × (i + 1) − 30 min before kNow and lasts 9000 s, so session 0 runs
    // 00:30 to 03:00 UTC and later ones follow at twelve-hour steps back, newest first.
    s.startedAt = kNow.addingSeconds(-43200.0 * (i + 1) + 1800);
    s.endedAt = s.startedAt.addingSeconds(9000);
    s.measuredSeconds = 8700;
    s.energyWh = 21.5 - i;
    s.startChargePercent = 92 - i;
    // Each finished session loses 33.4 points, e.g. 92 to 58.6 for i = 0.
    s.endChargePercent = 58.6 - i;
    s.topApps = {{.name = "Editor", .iconPath = kIcon, .share = 0.58},
                 {.name = "Browser", .iconPath = std::nullopt, .share = 0.12}};
    s.topAppPaths = {kIcon, "/usr/share/applications/browser.desktop", kIcon, kIcon};
    s.topAppName = "Editor";
    s.baselineShare = 0.3;
    s.baselineParts = {{"hardware", 0.22}, {"unattributed-cpu", 0.05}, {"unattributed-gpu-ane", 0.03}};
    s.powerProfile = {7.5, 9.1, 0, 12.4, 8.2, 6.1, 5.8, 9.9, 10.2, 7.7, 6.4, 5.2};
    return s;
}

// The running session first, still collecting, then finished ones.
StatsSnapshot withRunning() {
    StatsSnapshot s;
    s.now = kNow;
    auto running = session(0);
    // Started 25 minutes ago and last seen 20 s ago, under the id that runningSessionID names
    // below.
    running.startedAt = kNow.addingSeconds(-1500);
    running.endedAt = kNow.addingSeconds(-20);
    running.id = "now";
    s.sessions.push_back(running);
    for (int i = 1; i < 6; ++i) s.sessions.push_back(session(i));
    // sessions[2] is session(2); clearing its icon paths and top app name gives a row without
    // them.
    s.sessions[2].topAppPaths.clear();
    s.sessions[2].topAppName.reset();
    // session(3) goes from 89 to 93 percent, so this row gains charge instead of losing it.
    s.sessions[3].endChargePercent = s.sessions[3].startChargePercent + 4;
    s.sessionsSince = s.sessions.back().startedAt;
    s.runningSessionID = "now";
    // Six hours before session(1) starts: a three-hour sleep followed at once by a 45 s dark wake
    // for network.
    const Instant night = s.sessions[1].startedAt.addingSeconds(-6 * 3600.0);
    s.sleepEpisodes = {SleepEpisode::make(night, SleepEpisode::Kind::sleep, 3 * 3600.0, 70, true,
                                          SleepEpisode::WakeReason::other, std::nullopt),
                       SleepEpisode::make(night.addingSeconds(3 * 3600.0), SleepEpisode::Kind::darkWake, 45.0, 70,
                                          true, SleepEpisode::WakeReason::network, std::nullopt)};
    return s;
}

// causes picks a prefix of the list: 5 takes all of them, 2 takes network and maintenance only.
SelectedNight night(int causes) {
    SelectedNight n;
    n.gap.kind = SessionGap::Kind::slept;
    n.gap.startedAt = utc("2025-03-11T22:10:00Z");
    n.gap.endedAt = utc("2025-03-12T06:20:00Z");
    n.gap.startChargePercent = 64;
    n.gap.endChargePercent = 61;
    n.gap.sleptSeconds = 27600;
    n.summary.wakeCount = 19;
    n.summary.awakeSeconds = 1260;
    n.summary.sleptSeconds = 27600;
    n.summary.spanSeconds = 29400;
    using Reason = SleepEpisode::WakeReason;
    const NightSummary::Cause all[] = {
        {.reason = Reason::network, .count = 8, .seconds = 420, .requester = std::nullopt},
        {.reason = Reason::maintenance, .count = 5, .seconds = 380, .requester = "com.example.backup"},
        {.reason = Reason::device, .count = 3, .seconds = 260, .requester = std::nullopt},
        {.reason = Reason::systemService, .count = 2, .seconds = 160, .requester = std::nullopt},
        {.reason = Reason::user, .count = 1, .seconds = 40, .requester = std::nullopt},
    };
    // With all five, counts add to wakeCount 19 and seconds to awakeSeconds 1260; fewer causes
    // leave those totals as they are. The gap spans 22:10 to 06:20, which is the 29400 s
    // spanSeconds.
    for (int i = 0; i < causes; ++i) n.summary.causes.push_back(all[i]);
    return n;
}

template <class F>
std::function<QWidget*()> pinned(F build) {
    return [build] {
        static ScopedLocale locale(LocaleContext("en_US", "Europe/Berlin"));
        return build();
    };
}

} // namespace

std::vector<Scene> statsNightScenes() {
    const StatsPages::Actions none;
    return {
        {"stats-night-causes", 720, pinned([none] { return StatsPages::nightPage(night(5), false, none); })},
        {"stats-night-causes-all", 720, pinned([none] { return StatsPages::nightPage(night(5), true, none); })},
        {"stats-night-fast-drain", 720, pinned([none] {
             auto n = night(2);
             // Charge now falls from 64 to 30 over the night rather than to 61.
             n.gap.endChargePercent = 30;
             return StatsPages::nightPage(n, false, none);
         })},
        {"stats-session-page-running", 720, pinned([none] {
             const auto s = withRunning();
             auto running = s.sessions.front();
             // A three-value profile for the running session, in place of the twelve values from
             // session().
             running.powerProfile = {6.2, 7.4, 9.8};
             return StatsPages::sessionPage(s, running, none);
         })},
        {"stats-session-page-little", 720, pinned([none] {
             auto s = session(2);
             // A session with Editor at 4% and the baseline at 96% with no parts; the snapshot
             // around it still comes from withRunning().
             s.topApps = {{.name = "Editor", .iconPath = kIcon, .share = 0.04}};
             s.baselineParts.clear();
             s.baselineShare = 0.96;
             return StatsPages::sessionPage(withRunning(), s, none);
         })},
        {"stats-journal-icons", 688, pinned([] {
             const auto s = withRunning();
             auto* view = new JournalListView;
             view->setJournal(HistoryTab::journal(s.sessions, true, s.sleepEpisodes), s.charges, s.runningSessionID,
                              s.now);
             // Raises the minimum height to the size hint so the widget is at least as tall as its
             // content asks for.
             view->setMinimumHeight(view->sizeHint().height());
             return static_cast<QWidget*>(view);
         })},
    };
}

} // namespace vantorel
