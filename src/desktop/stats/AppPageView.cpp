/*
 * Builds the application page as a widget tree, top to bottom: back link, title row with an
 * optional quit button, the quit notice, the current draw or a note in its place, the promise
 * line, a divider, the cost tile, a new-activity footnote, the chart, the last receipt, the
 * composition and the period bridge. Each helper returns nullptr when it has nothing to show, and
 * build skips it. Every action is a std::function that is copied into its lambda and checked for
 * emptiness before it is called. State supplies the history, receipt and grouping; a grouping
 * change only goes out through setGrouping, and the page is not changed in place.
 */
#include "desktop/platform/QtText.h"
#include "desktop/stats/AppPageView.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/design/ClockFormatter.h"
#include "core/design/DSText.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ProcessRoleGroup.h"
#include "core/viewmodel/StatsOverview.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/design/DSBackLink.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSPowerBarView.h"
#include "desktop/design/DSPromiseLineView.h"
#include "desktop/design/DSReceiptBlock.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/platform/PlainText.h"
#include "desktop/popover/PopoverNoticeView.h"
#include "desktop/stats/StatsPageKit.h"

namespace vantorel {
namespace {

using Kit = StatsPageKit;


// Used for both footnote and callout texts; the object name "note" is the same for all of them,
// and the colour is always the tertiary text colour.
DSLabel* wrapping(const std::string& text, const DSTextStyle& style) {
    auto* label = new DSLabel(q(text), style, DSColor::textTertiary);
    label->setObjectName(QStringLiteral("note"));
    return label;
}

// Captures copies of openMethodology and the topic, so the callback does not depend on `actions`
// living on; an empty openMethodology makes it do nothing.
std::function<void()> methodology(const StatsPages::Actions& actions, MethodologyTopic topic) {
    return [open = actions.openMethodology, topic] {
        if (open) open(topic);
    };
}

// The watts text is formatted once and used twice: inside the body sentence and as the separate
// highlighted value.
QWidget* receiptSection(const QuitReceipt& receipt) {
    const std::string watts = PowerFormatter::watts(receipt.deltaWatts);
    // The promise check is an optional line; the block gets it only when AppPage returns one.
    const auto check = AppPage::promiseCheck(receipt);
    return new DSReceiptBlock(
        q(Strings::detailReceiptMeasured(ClockFormatter::abbreviatedDate(receipt.computedAt))),
        q(Strings::detailReceiptBody(watts)), q(watts),
        q(Strings::detailReceiptProjection(ClockFormatter::duration(static_cast<double>(receipt.minutesGained)))),
        check ? std::optional(q(*check)) : std::nullopt);
}

// The quit screen of this application, while there is one to show.
QWidget* quitNotice(const StatsSnapshot& s, const PeriodConsumption::Group& group, const StatsPages::Actions& actions) {
    // Matched by application name, not by group id, so the notice shows only on the page whose
    // name equals the quit flow's appName.
    if (!s.quitFlow || s.quitFlow->appName != group.name) return nullptr;
    // A copy, so the page-wide openMethodology can be set on the notice's actions without touching
    // the caller's.
    auto quitActions = actions.quitActions;
    quitActions.openMethodology = actions.openMethodology;
    auto* view = new PopoverNoticeView(InterruptionNotices::quitFlow(*s.quitFlow, std::move(quitActions)));
    view->setObjectName(QStringLiteral("quit-notice"));
    // The page's column sets the margins; the card keeps the popover's width
    // and takes the height its wrapped text needs at that width.
    view->layout()->setContentsMargins(0, 0, 0, 0);
    // The card is 20 narrower than the notice's own width; for a notice 300 wide it is fixed at
    // 280.
    const int width = static_cast<int>(view->notice().width) - 20;
    view->setFixedWidth(width);
    // Height is fixed only when the view can report a height for a given width; otherwise it stays
    // free.
    if (view->hasHeightForWidth()) view->setFixedHeight(view->heightForWidth(width));
    return view;
}

// One row to the application's period page, when it ran in the period.
QWidget* periodBridge(const StatsSnapshot& s, const PeriodConsumption::Group& group, StatsPeriod period,
                      const StatsPages::Actions& actions) {
    // Only sessions that fall in the period, measured against the snapshot's `now`, count toward
    // the row.
    const auto history =
        AppPeriodHistory::make(group.name, group.iconPath, StatsOverview::sessionsInPeriod(s.sessions, period, s.now));
    // No appearances in the period gives no bridge at all.
    if (history.appearanceCount() == 0) return nullptr;
    // Lowercased byte by byte through unsigned char, so bytes above 127 are not passed to tolower
    // as negative values; only ASCII letters change.
    std::string title = period.title();
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    DSWindowRow row;
    row.icon = DSAppIcon::symbol("calendar");
    row.title = Strings::appBridgePeriod(group.name, title, ClockFormatter::spent(history.totalMinutes),
                                         Strings::statsTotalOnBatteryDetail(history.appearanceCount()));
    // `back` runs before `open`, and both are checked, so a missing back action still opens the
    // period page.
    auto action = [back = actions.back, open = actions.openPeriodApp, name = group.name] {
        // The application closes first, so the period page is what shows.
        if (back) back();
        if (open) open(name);
    };
    auto* list = new DSWindowListView(1, [&](int) { return new DSWindowRowView(row, action); }, 40);
    list->setObjectName(QStringLiteral("period-bridge"));
    return list;
}

} // namespace

QWidget* AppPageView::titleRow(const std::string& name, const std::optional<std::string>& iconPath,
                               const std::optional<std::string>& subtitle, QWidget* trailing) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    // With a subtitle the items align to the top, so the icon can be offset against the title;
    // without one they are centred vertically.
    const Qt::Alignment align = subtitle ? Qt::AlignTop : Qt::AlignVCenter;
    DSAppIcon icon;
    icon.source = DSAppIcon::bundle(iconPath);
    icon.size = 30;
    auto* iconBox = Kit::stack({new DSAppIconView(icon)}, 0);
    // The title's capitals line up with the icon's top: the icon moves down
    // by the room above the title's cap height.
    if (subtitle) {
        // Room above the capitals is the baseline offset minus the cap height, clamped at zero and
        // rounded: an offset of 22.4 and a cap height of 15.6 give a 7 top margin.
        const double aboveCap = DSTypography::baselineOffset(DSText::pageTitle) -
                                QFontMetricsF(DSTypography::font(DSText::pageTitle)).capHeight();
        iconBox->layout()->setContentsMargins(0, static_cast<int>(std::lround(std::max(aboveCap, 0.0))), 0, 0);
    }
    row->addWidget(iconBox, 0, align);
    std::vector<QWidget*> texts{Kit::title(name)};
    if (subtitle) texts.push_back(Kit::subtitle(*subtitle));
    // The text stack gets stretch 1, so it takes the spare width and pushes the trailing control
    // to the right edge after the 8 spacing.
    row->addWidget(Kit::stack(texts, 0), 1, align);
    row->addSpacing(8);
    if (trailing) row->addWidget(trailing, 0, align);
    return w;
}

QWidget* AppPageView::chartSection(const AppHistory& history) {
    // The peak caption is always shown; below it comes either the chart or the empty text.
    std::vector<QWidget*> parts{Kit::caps(AppPage::peakTitle(history))};
    if (const auto chart = AppPage::chart(history)) {
        auto* view =
            new DSBarChartView(*chart, [](Instant date) { return q(ClockFormatter::time(date)); });
        view->setObjectName(QStringLiteral("app-chart"));
        parts.push_back(view);
    } else {
        parts.push_back(Kit::inlineEmpty(Strings::appChartEmpty()));
    }
    return Kit::stack(parts, Kit::sectionSpacing);
}

QWidget* AppPageView::compositionSection(const std::optional<ConsumptionViewModel::Group>& live,
                                         const AppHistory& history, const std::string& appName,
                                         AppPage::Grouping grouping, const StatsPages::Actions& actions) {
    // Without a live group an empty process list is passed, and AppPage::composition chooses the
    // source; isHistorical reports when history was used.
    const auto source = AppPage::composition(live ? live->processes : std::vector<ConsumptionViewModel::Process>{},
                                             history.processes);
    // Groups are built whatever the grouping, and an empty result drops the whole section, even in
    // processes mode.
    const auto groups = ProcessRoleGroup::group(source.processes, appName);
    if (groups.empty()) return nullptr;
    // Segment values are the Grouping enum as int; the selection handler casts the QVariant back
    // to the same enum.
    auto* segmented = new DSInlineSegmented(
        {{static_cast<int>(AppPage::Grouping::roles), q(Strings::detailGroupingRoles())},
         {static_cast<int>(AppPage::Grouping::processes), q(Strings::detailGroupingProcesses())}},
        static_cast<int>(grouping));
    segmented->setObjectName(QStringLiteral("grouping"));
    segmented->setAccessibleName(q(Strings::detailComposition()));
    QObject::connect(segmented, &DSInlineSegmented::selectionChanged, segmented,
                     [set = actions.setGrouping](const QVariant& v) {
                         if (set) set(static_cast<AppPage::Grouping>(v.toInt()));
                     });
    auto* head = new DSListHeadView(q(Strings::detailComposition()), q(Strings::detailCompositionInfo()),
                                    methodology(actions, MethodologyTopic::sum), segmented, Qt::AlignVCenter);
    std::string note = Strings::detailGroupingNote();
    // When the composition comes from history, a lead sentence saying so goes in front of the
    // grouping note.
    if (source.isHistorical) note = Strings::detailCompositionFromHistory() + " " + note;

    DSWindowListView* list = nullptr;
    // Processes mode lists one row per process row, each with its help text as a tooltip; roles
    // mode lists the role groups with their process counts.
    if (grouping == AppPage::Grouping::processes) {
        const auto rows = AppPage::processRows(source.processes);
        list = new DSWindowListView(
            static_cast<int>(rows.size()),
            [&](int i) {
                const auto& r = rows[static_cast<std::size_t>(i)];
                const auto share = ShareFormatter::parts(r.share);
                DSWindowRow row{.title = r.title, .value = share.number, .unit = share.unit, .subtitle = r.subtitle,
                                .showsIcon = false, .reservesChevron = false};
                auto* view = new DSWindowRowView(row);
                view->setToolTip(PlainText::toolTip(q(r.help)));
                return view;
            },
            12);
    } else {
        list = new DSWindowListView(
            static_cast<int>(groups.size()),
            [&](int i) {
                const auto& g = groups[static_cast<std::size_t>(i)];
                const auto share = ShareFormatter::parts(g.share);
                DSWindowRow row{.title = g.title(), .value = share.number, .unit = share.unit,
                                .subtitle = Strings::detailProcessCount(g.processCount), .showsIcon = false,
                                .reservesChevron = false};
                return new DSWindowRowView(row);
            },
            12);
    }
    list->setObjectName(QStringLiteral("composition"));
    auto* section = Kit::stack({head, wrapping(note, DSText::footnote), list}, Kit::sectionSpacing);
    section->setObjectName(QStringLiteral("composition-section"));
    return section;
}

QWidget* AppPageView::build(const StatsSnapshot& s, const PeriodConsumption::Group& group, StatsPeriod period,
                            const State& state, const StatsPages::Actions& actions) {
    auto* page = new QWidget;
    auto* column = Kit::page(page);
    auto* back = new DSBackLink(q(Strings::detailBackAllApps()));
    QObject::connect(back, &QAbstractButton::clicked, back, [b = actions.back] {
        if (b) b();
    });
    column->addWidget(back);

    // The live group is looked up by id in the current consumption; none means the application is
    // not in it.
    const auto live = AppPage::liveGroup(s.consumption, group.id);
    const ConsumptionViewModel::OwnBundleID own =
        s.ownBundleID ? ConsumptionViewModel::OwnBundleID(*s.ownBundleID) : std::nullopt;
    DSButton* quit = nullptr;
    // The quit button exists only when AppPage::canQuit allows it for the live group and our own
    // bundle id.
    if (AppPage::canQuit(live, own)) {
        quit = new DSButton(q(Strings::actionQuit()), DSButtonStyle::dsCompact());
        quit->setObjectName(QStringLiteral("quit"));
        // Inside this lambda `q` names the captured quitGroup action, shadowing the text helper q.
        QObject::connect(quit, &QAbstractButton::clicked, quit, [q = actions.quitGroup, id = group.id] {
            if (q) q(id);
        });
    }
    column->addWidget(titleRow(group.name, group.iconPath, AppPage::subtitle(live), quit));
    // A quit asked for here answers here: its confirmation, or what came of it.
    if (auto* notice = quitNotice(s, group, actions)) column->addWidget(notice);

    // nowSource yields either a string, shown as a callout note in place of the power bar, or a
    // Reading for the bar.
    const auto now = AppPage::nowSource(group.id, s.header, s.adapterPower, live, s.consumption);
    if (const auto* note = std::get_if<std::string>(&now)) column->addWidget(wrapping(*note, DSText::callout));
    else
        column->addWidget(new DSPowerBarView(AppPage::powerBar(group.name, std::get<AppPage::Reading>(now)), nullptr,
                                             methodology(actions, MethodologyTopic::watts)));

    const auto* battery = s.header.asOnBattery();
    // The time to empty is known only while the header reports running on battery; otherwise it is
    // none.
    const std::optional<double> tte = battery ? battery->timeToEmptyMinutes : std::nullopt;
    // The promise case dereferences tte, live and stretchLow, so it relies on promiseLineKind
    // choosing promise only when all three are set.
    switch (AppPage::promiseLineKind(live && live->isRunning, live && live->savingsTrusted, tte,
                                     live ? live->stretchLow : std::nullopt)) {
    case AppPage::PromiseLineKind::promise:
        column->addWidget(new DSPromiseLineView(q(Strings::appNowPromiseLead()), *tte, *live->stretchLow,
                                                q(Strings::popoverHeroRangeInfo()),
                                                methodology(actions, MethodologyTopic::minutes)));
        break;
    case AppPage::PromiseLineKind::quiet:
        column->addWidget(new DSLabel(q(Strings::appNowQuiet()), DSText::subheadline, DSColor::textTertiary));
        break;
    case AppPage::PromiseLineKind::hidden: break;
    }
    column->addWidget(Kit::divider());

    // The window's consumption is combined from the bucket, stats and live consumption; the cost
    // tile appears only when this group is found in it.
    const auto window = StatsOverview::windowConsumption(s.bucketConsumption, s.statsConsumption, s.consumption);
    if (const auto g = AppPage::sessionGroup(group, window.groups))
        column->addWidget(Kit::tiles({{Strings::detailTileCost(), ClockFormatter::spent(g->spentMinutes), std::nullopt,
                                       Strings::appTileCostDetail(ClockFormatter::duration(window.coveredMinutes))}}));
    if (live && live->activity == AppActivity::new_)
        column->addWidget(wrapping(Strings::appActivityNew(), DSText::footnote));
    column->addWidget(chartSection(state.history));
    if (state.receipt) column->addWidget(receiptSection(*state.receipt));
    if (auto* composition = compositionSection(live, state.history, group.name, state.grouping, actions))
        column->addWidget(composition);
    // The bridge comes last; the stretch after it keeps the content at the top of the column.
    if (auto* bridge = periodBridge(s, group, period, actions)) column->addWidget(bridge);
    column->addStretch(1);
    return page;
}

} // namespace vantorel
