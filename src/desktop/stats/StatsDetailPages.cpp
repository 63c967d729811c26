// The two drill-down pages reached from the history journal: one night and
// one session.
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "core/design/ClockFormatter.h"
#include "core/design/DSText.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/NightPage.h"
#include "core/viewmodel/SessionPage.h"
#include "desktop/design/DSBackLink.h"
#include "desktop/design/DSBadgeView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSSplitBarView.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/stats/StatsPageKit.h"
#include "desktop/stats/StatsPages.h"

namespace vantorel {
namespace {

using Kit = StatsPageKit;

// The separator inset that every plain list on these pages passes to DSWindowListView.
constexpr double kListSeparatorInset = 40;

// Builds a margin-free vertical group with the given spacing. The children are reparented to the
// group through its layout.
QWidget* block(int spacing, const std::vector<QWidget*>& children) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (auto* c : children) l->addWidget(c);
    return w;
}

// action is copied into the click handler, so the caller's function may go out of scope. An empty
// action makes the click do nothing.
QWidget* back(const std::string& title, const std::function<void()>& action) {
    auto* link = new DSBackLink(Kit::text(title));
    QObject::connect(link, &QAbstractButton::clicked, link, [action] {
        if (action) action();
    });
    return link;
}

// Labels wrap unless told otherwise, so a footnote never truncates.
QWidget* wrappingFootnote(const std::string& text) { return Kit::footnote(text); }

// A list of plain rows: no chevron column, no action.
QWidget* plainList(std::vector<DSWindowRow> rows) {
    // count is read before rows is moved into the builder, since the moved-from vector can no
    // longer be relied on for its size.
    const int count = static_cast<int>(rows.size());
    return new DSWindowListView(
        count,
        [rows = std::move(rows)](int i) { return new DSWindowRowView(rows[static_cast<std::size_t>(i)]); },
        kListSeparatorInset);
}

} // namespace

// Builds the night page from top to bottom: back link, title and subtitle, tiles with an optional
// charge note, the split bar with its legend, the causes list, and a closing footnote. Every
// widget ends up owned by page through its layouts.
QWidget* StatsPages::nightPage(const SelectedNight& night, bool showsAllCauses, const Actions& actions) {
    auto* page = new QWidget;
    auto* column = Kit::page(page);
    column->addWidget(back(Strings::nightBack(), actions.back));

    auto* title = new DSLabel(Kit::text(NightPage::title(night.gap)), DSText::title3, DSColor::textPrimary);
    column->addWidget(block(4, {title, Kit::subtitle(NightPage::subtitle(night.gap, night.summary))}));

    std::vector<QWidget*> tiles{Kit::tiles(NightPage::tiles(night.gap, night.summary))};
    // The charge note is added under the tiles only when NightPage gives one for this gap.
    if (const auto note = NightPage::chargeNote(night.gap)) tiles.push_back(wrappingFootnote(*note));
    column->addWidget(block(6, tiles));

    auto* bar = new DSSplitBarView(DSSplitBar{.segments = NightPage::segments(night.summary), .height = 6});
    bar->setObjectName(QStringLiteral("night-split"));
    column->addWidget(block(Kit::sectionSpacing, {Kit::caps(Strings::nightShapeTitle()), bar,
                                                  new DSBarLegendView(NightPage::legend(night.summary))}));

    auto* caption = new DSListHeadCaptionView(
        DSListHeadCaption{.text = Strings::nightCausesDenominator(), .overRowNumbers = true, .rowsLead = false});
    std::vector<QWidget*> causes{
        new DSListHeadView(Kit::text(Strings::nightCausesTitle()), std::nullopt, {}, caption, Qt::AlignVCenter)};
    std::vector<DSWindowRow> rows;
    // shownCauses trims the causes unless showsAllCauses is set. The rows reserve no chevron
    // column because they open nothing.
    for (const auto& c : NightPage::shownCauses(night.summary, showsAllCauses)) {
        const auto r = NightPage::causeRow(c);
        rows.push_back({.icon = DSAppIcon::symbol(r.symbol),
                        .title = r.title,
                        .value = r.value,
                        .valueCaption = r.caption,
                        .reservesChevron = false});
    }
    auto* list = plainList(std::move(rows));
    list->setObjectName(QStringLiteral("night-causes"));
    causes.push_back(list);
    // The link appears from four causes up and counts all of them, not only those shown. For
    // example, 3 causes get no link, and 6 causes get a link counting 6.
    if (night.summary.causes.size() >= 4) {
        auto* link = new DSExpandLink(static_cast<int>(night.summary.causes.size()), showsAllCauses);
        // This function reads showsAllCauses only once, so the toggle is reported through
        // setShowsAll rather than applied to this page.
        QObject::connect(link, &DSExpandLink::expandedChanged, link, [set = actions.setShowsAll](bool on) {
            if (set) set(on);
        });
        causes.push_back(link);
    }
    column->addWidget(block(Kit::sectionSpacing, causes));

    column->addWidget(wrappingFootnote(Strings::nightNote()));
    column->addStretch(1);
    return page;
}

// Builds the session page: back link, a title line with a live badge for the running session, the
// time line, the tiles, an optional shape chart, and the composition list or its empty note.
QWidget* StatsPages::sessionPage(const StatsSnapshot& s, const SessionSummary& session, const Actions& actions) {
    auto* page = new QWidget;
    auto* column = Kit::page(page);
    column->addWidget(back(Strings::sessionBackAll(), actions.back));

    // The session counts as current only when a running ID is set and equals this session's ID.
    // That adds the badge and feeds the day and time labels.
    const bool current = s.runningSessionID && *s.runningSessionID == session.id;
    auto* titleLine = new QWidget;
    auto* titleRow = new QHBoxLayout(titleLine);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(7);
    titleRow->addWidget(Kit::title(SessionPage::dayLabel(session, current, s.now)));
    if (current)
        titleRow->addWidget(new DSBadgeView(DSBadge{.title = Strings::statsSessionRunning(), .tone = DSBadge::Tone::live}));
    titleRow->addStretch(1);
    // The cast to DSLabel is what lets the time line be held to one line.
    auto* timeLine = static_cast<DSLabel*>(Kit::subtitle(SessionPage::timeLine(session, current, s.now)));
    timeLine->setMaximumLines(1);
    column->addWidget(block(2, {titleLine, timeLine}));

    column->addWidget(sessionTiles(session));

    // The chart appears only when SessionPage gives one for this session. It takes no select
    // handler, so its buckets cannot be picked.
    if (const auto chart = SessionPage::chart(session)) {
        auto* view = new DSBarChartView(*chart, [](Instant at) { return Kit::text(ClockFormatter::time(at)); });
        view->setObjectName(QStringLiteral("session-profile"));
        column->addWidget(block(Kit::sectionSpacing, {Kit::caps(Strings::sessionShape()), view}));
    }

    std::vector<QWidget*> composition;
    // Without top apps, the section shows only its caps title and an empty note, with no info dot.
    if (session.topApps.empty()) {
        composition.push_back(Kit::caps(Strings::sessionComposition()));
        composition.push_back(Kit::inlineEmpty(Strings::sessionCompositionMissing()));
    } else {
        auto* caption = new DSLabel(Kit::text(SessionPage::columnCaption(session)), DSText::footnote,
                                    DSColor::textTertiary);
        caption->setMaximumLines(1);
        composition.push_back(new DSListHeadView(
            Kit::text(Strings::sessionComposition()), Kit::text(Strings::sessionCompositionInfo()),
            [open = actions.openMethodology] {
                if (open) open(MethodologyTopic::sum);
            },
            caption, Qt::AlignVCenter));
        std::vector<DSWindowRow> rows;
        for (const auto& r : SessionPage::composition(session)) {
            const auto share = ShareFormatter::parts(r.share);
            // An empty symbol marks an application row drawn with its bundle icon; any other row
            // draws its symbol.
            rows.push_back({.icon = r.symbol.empty() ? DSAppIcon::bundle(r.iconPath) : DSAppIcon::symbol(r.symbol),
                            .title = r.title,
                            .value = share.number,
                            .unit = share.unit,
                            .valueCaption = r.cost,
                            .valueRole = r.role,
                            .reservesChevron = false});
        }
        auto* list = plainList(std::move(rows));
        list->setObjectName(QStringLiteral("session-composition"));
        composition.push_back(list);
        // The footnote is added only when the session reports that its applications explain little
        // of its use.
        if (session.appsExplainLittle()) composition.push_back(wrappingFootnote(Strings::sessionAppsExplainLittle()));
    }
    column->addWidget(block(Kit::sectionSpacing, composition));
    column->addStretch(1);
    return page;
}

} // namespace vantorel
