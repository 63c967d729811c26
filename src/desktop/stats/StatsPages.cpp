/*
 * Builds the statistics pages for several routes. The session and history tabs are handed to their
 * view classes and filled once from the snapshot, and the application page is delegated to
 * AppPageView. The period application page is assembled here from StatsPageKit pieces. The Actions
 * callbacks used here are copied into the widgets' lambdas, and each is checked before it runs, so
 * a page works with only some of them set. The expanded state arrives as showsAll and leaves
 * through setShowsAll, so the page holds none of it itself.
 */
#include "desktop/platform/QtText.h"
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
#include "desktop/stats/HistoryTabView.h"
#include "desktop/stats/SessionTabView.h"
#include "desktop/stats/StatsPageKit.h"

namespace vantorel {
namespace {

using Kit = StatsPageKit;

QWidget* backLink(const std::string& title, const StatsPages::Actions& actions) {
    auto* link = new DSBackLink(q(title));
    // The callback is copied into the lambda, and the link is the connection's context, so the
    // connection ends with the link.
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
    // An empty caps string leaves the section without a heading. The children follow at
    // sectionSpacing either way.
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
    // The footnote is added only when SessionTiles gives a coverage note for this session.
    if (const auto note = SessionTiles::coverageNote(session)) l->addWidget(Kit::footnote(*note));
    return w;
}

QWidget* StatsPages::sessionTab(const StatsSnapshot& s, bool showsAll, const Actions& actions,
                                std::optional<Instant> bucket) {
    auto* page = new SessionTabView(actions, showsAll);
    // The page is filled once here from the snapshot and bucket, with the period left at its
    // default.
    page->apply({.snapshot = s, .bucket = bucket});
    return page;
}

QWidget* StatsPages::historyTab(const StatsSnapshot& s, StatsPeriod period, bool showsAll, const Actions& actions) {
    auto* page = new HistoryTabView(actions, showsAll);
    page->apply({.snapshot = s, .period = period});
    return page;
}

QWidget* StatsPages::appPage(const StatsSnapshot& s, const PeriodConsumption::Group& group, const Actions& actions) {
    // This page is built with the month period and default-constructed history inputs.
    return AppPageView::build(s, group, StatsPeriod{StatsPeriod::month}, {}, actions);
}

QWidget* StatsPages::periodAppPage(const AppPeriodHistory& history, StatsPeriod period, bool showsAll,
                                   const StatsSnapshot& s, const Actions& actions) {
    auto* page = new QWidget;
    auto* column = Kit::page(page);
    column->addWidget(backLink(Strings::nightBack(), actions));
    std::string periodTitle = period.title();
    // The period title is lowercased byte by byte for the subtitle sentence. The unsigned char
    // parameter keeps std::tolower's argument in its defined range for bytes above 127.
    std::transform(periodTitle.begin(), periodTitle.end(), periodTitle.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    column->addWidget(AppPageView::titleRow(history.name, history.iconPath, Strings::appPeriodSubtitle(periodTitle)));
    column->addWidget(Kit::tiles(AppPeriodPage::tiles(history)));
    std::vector<QWidget*> rows;
    // The empty note depends on the full appearance list, not on the subset shownAppearances
    // returns.
    if (history.appearances.empty()) rows.push_back(Kit::inlineEmpty(Strings::appPeriodEmpty()));
    const auto shown = AppPeriodPage::shownAppearances(history, showsAll);
    if (!shown.empty()) {
        auto* list = new DSWindowListView(
            static_cast<int>(shown.size()),
            [&](int i) {
                // Row i is built from the i-th shown appearance, and clicking it opens that
                // appearance's session.
                const auto& a = shown[static_cast<std::size_t>(i)];
                const auto r = AppPeriodPage::row(a, s.now);
                DSWindowRow row{.icon = DSAppIcon::symbol("bolt"), .title = r.title, .value = r.value,
                                .valueCaption = r.caption, .subtitle = r.subtitle};
                return new DSWindowRowView(row, [open = actions.openSession, session = a.session] {
                    if (open) open(session);
                });
            },
            12);
        // The object name lets the list be found by name among the page's children.
        list->setObjectName(QStringLiteral("runs"));
        rows.push_back(list);
    }
    // The expand link appears from four appearances on, whatever showsAll is, so an expanded list
    // can also be collapsed again.
    if (history.appearances.size() >= 4) {
        auto* link = new DSExpandLink(history.appearanceCount(), showsAll);
        QObject::connect(link, &DSExpandLink::expandedChanged, link, [set = actions.setShowsAll](bool on) {
            if (set) set(on);
        });
        rows.push_back(link);
    }
    column->addWidget(section(Strings::appPeriodList(), rows));
    column->addWidget(Kit::footnote(Strings::appPeriodNote()));
    // The trailing stretch keeps the column packed at the top when the page is shorter than the
    // view.
    column->addStretch(1);
    return page;
}

} // namespace vantorel
