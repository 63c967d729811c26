#include "desktop/stats/StatsPages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "core/design/DSText.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/design/ClockFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/AppPage.h"
#include "core/viewmodel/AppPeriodPage.h"
#include "core/viewmodel/HistoryTab.h"
#include "core/viewmodel/NightPage.h"
#include "core/viewmodel/OverviewTab.h"
#include "core/viewmodel/PeriodBreakdownSection.h"
#include "core/viewmodel/PeriodTotalsSection.h"
#include "core/viewmodel/SessionPage.h"
#include "core/viewmodel/SessionTiles.h"
#include "core/viewmodel/StatsOverview.h"
#include "core/design/DSDrawNowBlock.h"
#include "desktop/design/DSBackLink.h"
#include "desktop/design/DSDrawNowBlockView.h"
#include "desktop/design/DSPowerBarView.h"
#include "desktop/design/DSPromiseLineView.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/stats/AppPageView.h"
#include "desktop/stats/JournalListView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/stats/SessionChartSection.h"
#include "desktop/stats/StatsPageKit.h"

namespace vantorel {
namespace {

using Kit = StatsPageKit;

QString qs(const std::string& s) { return QString::fromStdString(s); }

DSLabel* oneLine(const std::string& text, const DSTextStyle& style, DSColor tone) {
    auto* label = new DSLabel(qs(text), style, tone);
    label->setMaximumLines(1);
    return label;
}

// A plain row of a statistics list: title leading, value and caption trailing.
QWidget* listRow(const std::string& title, const std::string& value, const std::string& caption,
                 std::function<void()> action = {}, DSValueRole role = DSValueRole::answer) {
    QWidget* row = nullptr;
    if (action) {
        auto* link = new DSInlineLink(qs(title), DSColor::textPrimary);
        QObject::connect(link, &QAbstractButton::clicked, link, [action] { action(); });
        row = new QWidget;
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(link);
        l->addStretch(1);
        l->addWidget(oneLine(value, DSText::windowMetric, DSValueRoles::numberTone(role)));
        if (!caption.empty()) l->addWidget(oneLine(caption, DSText::footnote, DSColor::textTertiary));
        return row;
    }
    row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    auto* name = new DSLabel(qs(title), DSText::windowRow, DSColor::textPrimary);
    name->setMaximumLines(1);
    l->addWidget(name, 1);
    l->addWidget(oneLine(value, DSText::windowMetric, DSValueRoles::numberTone(role)));
    if (!caption.empty()) l->addWidget(oneLine(caption, DSText::footnote, DSColor::textTertiary));
    return row;
}

QWidget* backLink(const std::string& title, const StatsPages::Actions& actions) {
    auto* link = new DSBackLink(qs(title));
    QObject::connect(link, &QAbstractButton::clicked, link, [back = actions.back] {
        if (back) back();
    });
    return link;
}

QWidget* section(const std::string& caps, const std::vector<QWidget*>& children) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(Kit::sectionSpacing);
    if (!caps.empty()) l->addWidget(Kit::caps(caps));
    for (auto* c : children) l->addWidget(c);
    return w;
}

} // namespace

QWidget* StatsPages::sessionTiles(const SessionSummary& session) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(Kit::tiles(SessionTiles::answers(session)));
    if (const auto note = SessionTiles::coverageNote(session)) l->addWidget(Kit::footnote(*note));
    return w;
}

QWidget* StatsPages::sessionTab(const StatsSnapshot& s, bool showsAll, const Actions& actions,
                                std::optional<Instant> bucket) {
    auto* page = new QWidget;
    auto* column = Kit::page(page);
    const bool onAC = OverviewTab::isOnAC(s.header);
    const std::optional<SessionSummary> session =
        s.sessions.empty() ? std::nullopt : std::optional(s.sessions.front());
    const bool running = OverviewTab::showsRunningSession(session, onAC, s.runningSessionID);

    // The now section: what the machine draws and what quitting everything would give.
    // The adapter's flow needs the live breakdown, which the snapshot does not carry yet.
    const std::optional<ConsumptionViewModel> nowModel =
        s.consumption.machineWatts() > 0 ? std::optional(s.consumption) : std::nullopt;
    if (OverviewTab::hasNowBlock(onAC, std::nullopt, nowModel)) {
        std::vector<QWidget*> now;
        if (!onAC)
            now.push_back(new DSDrawNowBlockView(DSDrawNowBlock{.machineWatts = nowModel->machineWatts(),
                                                                .poolWatts = nowModel->poolWatts(),
                                                                .horizonMinutes = nowModel->horizonMinutes}));
        switch (OverviewTab::promise(s.header, s.consumption.poolStretchLow)) {
        case OverviewTab::PromiseKind::promise:
            now.push_back(new DSPromiseLineView(qs(Strings::overviewPromiseLead()),
                                                *s.header.asOnBattery()->timeToEmptyMinutes,
                                                *s.consumption.poolStretchLow, qs(Strings::popoverHeroRangeInfo())));
            break;
        case OverviewTab::PromiseKind::quiet: now.push_back(Kit::subtitle(Strings::overviewQuiet())); break;
        case OverviewTab::PromiseKind::none: break;
        }
        column->addWidget(section("", now));
    }

    std::vector<QWidget*> head;
    if (session) head.push_back(sessionTiles(*session));
    column->addWidget(section(OverviewTab::sessionTitle(session, running, s.now), head));

    const auto period = StatsOverview::periodConsumption(s.statsConsumption, s.consumption);
    if (!period.groups.empty()) {
        const auto window = StatsOverview::windowConsumption(s.bucketConsumption, s.statsConsumption, s.consumption);
        const auto groups = StatsOverview::overviewGroups(window);
        const auto list = OverviewTab::appList(groups, showsAll);
        const auto baseline = OverviewTab::baselineRows(window);
        const auto leader = OverviewTab::surfaceLeaderID(list.shown, baseline);
        std::vector<QWidget*> rows;
        if (groups.empty())
            rows.push_back(Kit::inlineEmpty(bucket ? Strings::statsOverviewEmptyFiltered()
                                                   : Strings::statsOverviewEmptyDetail()));
        for (const auto& g : list.shown) {
            const auto value = PowerFormatter::halfParts(g.watts);
            rows.push_back(listRow(g.name, value.number + (value.unit ? " " + *value.unit : ""),
                                   g.spentMinutes > 0 ? Strings::sessionCostMinutes(ClockFormatter::spent(g.spentMinutes))
                                                      : std::string(),
                                   [open = actions.openApp, id = g.id] {
                                       if (open) open(id);
                                   },
                                   OverviewTab::role(g.id, leader)));
        }
        if (list.hasTail) {
            const auto value = PowerFormatter::halfParts(list.othersWatts);
            rows.push_back(listRow(Strings::statsOtherApps(list.hiddenCount),
                                   value.number + (value.unit ? " " + *value.unit : ""), "",
                                   [set = actions.setShowsAll] {
                                       if (set) set(true);
                                   },
                                   OverviewTab::tailRole(leader)));
        }
        if (list.showsExpandLink) {
            auto* link = new DSExpandLink(list.total, showsAll);
            QObject::connect(link, &DSExpandLink::expandedChanged, link, [set = actions.setShowsAll](bool on) {
                if (set) set(on);
            });
            rows.push_back(link);
        }
        if (auto* chart = SessionChartSection::chart(s, session, bucket, actions.chooseBucket)) column->addWidget(chart);
        rows.insert(rows.begin(), SessionChartSection::head(
                                      s, bucket, running,
                                      [open = actions.openMethodology] {
                                          if (open) open(MethodologyTopic::sum);
                                      },
                                      [choose = actions.chooseBucket] {
                                          if (choose) choose(std::nullopt);
                                      }));
        column->addWidget(section("", rows));
        if (!baseline.empty()) {
            std::vector<QWidget*> base;
            for (const auto& r : baseline) {
                const auto value = PowerFormatter::halfParts(r.watts);
                base.push_back(listRow(r.title, value.number + (value.unit ? " " + *value.unit : ""), "", {},
                                       OverviewTab::role(r.title, leader)));
            }
            column->addWidget(section(Strings::powerRestTitle(), base));
        }
    } else {
        column->addWidget(new DSEmptyState(QStringLiteral("chart.bar"), qs(Strings::statsOverviewEmpty()),
                                           qs(Strings::statsOverviewEmptyDetail())));
    }
    column->addStretch(1);
    return page;
}

QWidget* StatsPages::historyTab(const StatsSnapshot& s, StatsPeriod period, bool showsAll, const Actions& actions) {
    auto* page = new QWidget;
    auto* column = Kit::page(page);
    const auto sessions = StatsOverview::sessionsInPeriod(s.sessions, period, s.now);
    const auto layout = HistoryTab::layout(sessions, s.sessionsSince);
    if (layout == HistoryTab::Layout::firstRun) {
        column->addWidget(new DSEmptyState(QStringLiteral("bolt.slash"), qs(Strings::statsSessionsEmpty()),
                                           qs(Strings::statsSessionsEmptyDetail())));
        column->addStretch(1);
        return page;
    }
    std::vector<DSInlineSegmented::Option> options;
    for (const auto& p : StatsPeriod::allCases()) options.push_back({static_cast<int>(p.value), qs(p.title())});
    auto* picker = new DSInlineSegmented(options, static_cast<int>(period.value));
    picker->setObjectName(QStringLiteral("period-picker"));
    picker->setAccessibleName(qs(Strings::statsPeriodSummary()));
    QObject::connect(picker, &DSInlineSegmented::selectionChanged, picker,
                     [choose = actions.choosePeriod](const QVariant& v) {
                         if (choose) choose(StatsPeriod{static_cast<StatsPeriod::Case>(v.toInt())});
                     });
    auto* head = new QWidget;
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(Kit::caps(Strings::statsPeriodSummary()));
    headRow->addStretch(1);
    headRow->addWidget(picker);
    std::vector<QWidget*> pickerParts{head};
    if (s.sessionsSince) pickerParts.push_back(Kit::subtitle(HistoryTab::sinceText(*s.sessionsSince)));
    column->addWidget(section("", pickerParts));

    if (layout == HistoryTab::Layout::emptyPeriod) {
        column->addWidget(new DSEmptyState(QStringLiteral("bolt.slash"), qs(Strings::statsPeriodNoSessions()),
                                           qs(Strings::statsSessionsEmptyDetail())));
        column->addStretch(1);
        return page;
    }
    std::string periodTitle = period.title();
    std::transform(periodTitle.begin(), periodTitle.end(), periodTitle.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto totals = StatsOverview::periodTotals(s.sessions, s.sessionsSince, period, s.now);
    column->addWidget(Kit::tiles(PeriodTotalsSection::tiles(totals)));

    const auto breakdown = PeriodBreakdownSection::content(totals, periodTitle, false);
    std::vector<QWidget*> rows;
    for (const auto& r : breakdown.apps)
        rows.push_back(listRow(r.title, r.value, r.caption, r.app ? std::function<void()>([open = actions.openPeriodApp, name = r.app->name] {
                                                                  if (open) open(name);
                                                              })
                                                            : std::function<void()>()));
    if (breakdown.baseline) rows.push_back(listRow(breakdown.baseline->title, breakdown.baseline->value,
                                                   breakdown.baseline->caption));
    column->addWidget(section(breakdown.title, rows));

    auto* journal = new JournalListView;
    journal->setObjectName(QStringLiteral("journal"));
    journal->setAccessibleName(qs(Strings::statsJournalTitlePeriod(periodTitle)));
    journal->setJournal(HistoryTab::journal(sessions, showsAll, s.sleepEpisodes), s.charges, s.runningSessionID, s.now);
    QObject::connect(journal, &JournalListView::sessionActivated, journal,
                     [open = actions.openSession](const SessionSummary& session) {
                         if (open) open(session);
                     });
    QObject::connect(journal, &JournalListView::nightActivated, journal,
                     [open = actions.openNight](const SessionGap& gap, const NightSummary& night) {
                         if (open) open(gap, night);
                     });
    std::vector<QWidget*> journalParts{journal};
    if (sessions.size() > HistoryTab::firstPage) {
        auto* link = new DSExpandLink(static_cast<int>(sessions.size()), showsAll);
        QObject::connect(link, &DSExpandLink::expandedChanged, link, [set = actions.setShowsAll](bool on) {
            if (set) set(on);
        });
        journalParts.push_back(link);
    }
    column->addWidget(section(Strings::statsJournalTitlePeriod(periodTitle), journalParts));
    if (const auto note = HistoryTab::noteText(totals)) column->addWidget(Kit::footnote(*note));
    column->addStretch(1);
    return page;
}

QWidget* StatsPages::appPage(const StatsSnapshot& s, const PeriodConsumption::Group& group, const Actions& actions) {
    return AppPageView::build(s, group, StatsPeriod{StatsPeriod::month}, {}, actions);
}

QWidget* StatsPages::periodAppPage(const AppPeriodHistory& history, StatsPeriod period, bool showsAll,
                                   const StatsSnapshot& s, const Actions& actions) {
    auto* page = new QWidget;
    auto* column = Kit::page(page);
    column->addWidget(backLink(Strings::nightBack(), actions));
    std::string periodTitle = period.title();
    std::transform(periodTitle.begin(), periodTitle.end(), periodTitle.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    column->addWidget(AppPageView::titleRow(history.name, history.iconPath, Strings::appPeriodSubtitle(periodTitle)));
    column->addWidget(Kit::tiles(AppPeriodPage::tiles(history)));
    std::vector<QWidget*> rows;
    if (history.appearances.empty()) rows.push_back(Kit::inlineEmpty(Strings::appPeriodEmpty()));
    const auto shown = AppPeriodPage::shownAppearances(history, showsAll);
    if (!shown.empty()) {
        auto* list = new DSWindowListView(
            static_cast<int>(shown.size()),
            [&](int i) {
                const auto& a = shown[static_cast<std::size_t>(i)];
                const auto r = AppPeriodPage::row(a, s.now);
                DSWindowRow row{.icon = DSAppIcon::symbol("bolt"), .title = r.title, .value = r.value,
                                .valueCaption = r.caption, .subtitle = r.subtitle};
                return new DSWindowRowView(row, [open = actions.openSession, session = a.session] {
                    if (open) open(session);
                });
            },
            12);
        list->setObjectName(QStringLiteral("runs"));
        rows.push_back(list);
    }
    if (history.appearances.size() >= 4) {
        auto* link = new DSExpandLink(history.appearanceCount(), showsAll);
        QObject::connect(link, &DSExpandLink::expandedChanged, link, [set = actions.setShowsAll](bool on) {
            if (set) set(on);
        });
        rows.push_back(link);
    }
    column->addWidget(section(Strings::appPeriodList(), rows));
    column->addWidget(Kit::footnote(Strings::appPeriodNote()));
    column->addStretch(1);
    return page;
}

} // namespace vantorel
