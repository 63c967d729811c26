/*
 * Drives the session tab. apply reads a snapshot and the chosen bucket, draws the now block and
 * the session tiles, stores the energy inputs in energy_ and calls applyEnergy. setShowsAllApps
 * and chooseBucket later work from that stored state, without a new snapshot. applyEnergy takes
 * the list from one of three sources: the stored period, the live reading or the adapter's rows.
 * If none of them applies, it shows the empty state. Each part sits in its own StatsSlot and gets
 * a comparable key with a builder; the key structs below exist to serve as those keys.
 */
#include "desktop/platform/QtText.h"
#include "desktop/stats/SessionTabView.h"

#include <QVBoxLayout>

#include "core/design/ClockFormatter.h"
#include "core/design/DSText.h"
#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/OverviewChart.h"
#include "core/viewmodel/OverviewTab.h"
#include "core/viewmodel/StatsOverview.h"
#include "desktop/design/DSAdapterFlowBlockView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSDrawNowBlockView.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSPromiseLineView.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/stats/StatsPageKit.h"
#include "desktop/stats/StatsSlot.h"

namespace vantorel {

namespace {

using Kit = StatsPageKit;
using Group = PeriodConsumption::Group;

// One row of a window list with what it opens.
struct ListRow {
    // id is what the row's click hands to openApp.
    std::string id{};
    DSWindowRow row{};
    bool operator==(const ListRow&) const = default;
};

// The application list as drawn: its rows, the "Other" row, the link, or
// the empty text.
struct AppListKey {
    std::vector<ListRow> rows{};
    std::optional<DSWindowRow> other{};
    std::optional<std::pair<int, bool>> link{}; // total, expanded
    // Set only when there are no groups; the other fields then stay empty.
    std::optional<std::string> empty{};
    bool operator==(const AppListKey&) const = default;
};

// The baseline section as drawn: the caption it shares with the app list and one row per baseline
// entry.
struct BaselineKey {
    std::string caption{};
    std::vector<DSWindowRow> rows{};
    bool operator==(const BaselineKey&) const = default;
};

// title and filtered choose the head's form; caption is drawn only in the unfiltered form. The key
// keeps its defaults outside period mode.
struct HeadKey {
    std::string title{};
    bool filtered = false;
    std::string caption{};
    bool operator==(const HeadKey&) const = default;
};

// minutes and stretch stay zero while kind is none, so every none key compares equal.
struct PromiseKey {
    OverviewTab::PromiseKind kind = OverviewTab::PromiseKind::none;
    double minutes = 0;
    double stretch = 0;
    bool operator==(const PromiseKey&) const = default;
};

// Which now block is built: none, the adapter flow, the draw block, or the promise line alone. It
// is the now slot's key, and figures within one kind are pushed in with setBlock.
enum class NowKind { none, flow, draw, promiseOnly };

// The negated test also catches NaN, so zero, negative or NaN minutes give no caption. For
// example, 0 gives nullopt, while 12 gives the cost text for 12 minutes.
std::optional<std::string> costCaption(double spentMinutes) {
    if (!(spentMinutes > 0)) return std::nullopt;
    return Strings::sessionCostMinutes(ClockFormatter::spent(spentMinutes));
}

// PowerFormatter::halfParts splits the watts into number and unit, and the row carries both along
// with the given role.
DSWindowRow powerRow(DSAppIcon::Source icon, const std::string& title, double watts,
                     std::optional<std::string> caption, DSValueRole role) {
    const auto value = PowerFormatter::halfParts(watts);
    return DSWindowRow{.icon = std::move(icon),
                       .title = title,
                       .value = value.number,
                       .unit = value.unit,
                       .valueCaption = std::move(caption),
                       .valueRole = role};
}

// Empty groups give only the empty text, which is worded differently when a bucket filter is on.
// Otherwise appList decides what is shown for showsAll. Each shown group gets its role against the
// leader. The hidden rest folds into one Other row carrying othersWatts. The link records the
// total and the current expand state.
AppListKey appListKey(const std::vector<Group>& groups, bool showsAll, const std::optional<std::string>& leader,
                      bool filtered) {
    AppListKey key;
    if (groups.empty()) {
        key.empty = filtered ? Strings::statsOverviewEmptyFiltered() : Strings::statsOverviewEmptyDetail();
        return key;
    }
    const auto list = OverviewTab::appList(groups, showsAll);
    for (const auto& g : list.shown)
        key.rows.push_back({g.id, powerRow(DSAppIcon::bundle(g.iconPath), g.name, g.watts,
                                           costCaption(g.spentMinutes), OverviewTab::role(g.id, leader))});
    if (list.hasTail) {
        // The Other row's title counts the hidden applications, and it never carries a cost
        // caption.
        auto other = powerRow(DSAppIcon::symbol("ellipsis"), Strings::statsOtherApps(list.hiddenCount),
                              list.othersWatts, std::nullopt, OverviewTab::tailRole(leader));
        // The collapsed disclosure marks Other as the row that expands the list.
        other.disclosure = DSAppRow::Disclosure::collapsed;
        key.other = other;
    }
    if (list.showsExpandLink) key.link = std::pair(list.total, showsAll);
    return key;
}

} // namespace

// Stacks the slots in page order: now, session, chart, the apps block, baseline and empty. A final
// stretch keeps them at the top.
SessionTabView::SessionTabView(StatsPages::Actions actions, bool showsAllApps, QWidget* parent)
    : StatsPageView(parent), actions_(std::move(actions)), showsAllApps_(showsAllApps) {
    column_ = Kit::page(this);
    now_ = new StatsSlot;
    now_->setObjectName(QStringLiteral("now"));
    session_ = new StatsSlot;
    chartSlot_ = new StatsSlot;
    // head_ and list_ share one plain widget, so applyEnergy can hide both together through
    // apps_->setVisible.
    apps_ = new QWidget;
    auto* apps = new QVBoxLayout(apps_);
    apps->setContentsMargins(0, 0, 0, 0);
    apps->setSpacing(Kit::sectionSpacing);
    head_ = new StatsSlot;
    list_ = new StatsSlot;
    list_->setObjectName(QStringLiteral("apps"));
    apps->addWidget(head_);
    apps->addWidget(list_);
    baseline_ = new StatsSlot;
    baseline_->setObjectName(QStringLiteral("baseline"));
    empty_ = new StatsSlot;
    for (QWidget* w : {static_cast<QWidget*>(now_), static_cast<QWidget*>(session_),
                       static_cast<QWidget*>(chartSlot_), apps_, static_cast<QWidget*>(baseline_),
                       static_cast<QWidget*>(empty_)})
        column_->addWidget(w);
    column_->addStretch(1);
}

void SessionTabView::apply(const Inputs& in) {
    const auto& s = in.snapshot;
    const bool onAC = OverviewTab::isOnAC(s.header);
    // Only the first entry of s.sessions feeds this tab.
    const std::optional<SessionSummary> session =
        s.sessions.empty() ? std::nullopt : std::optional(s.sessions.front());
    const bool running = OverviewTab::showsRunningSession(session, onAC, s.runningSessionID);

    // The now block is drawn from the snapshot alone and does not depend on the list's expand
    // state.
    applyNow(s, onAC);

    // The key holds both things this builder draws from: the title text and the session.
    session_->show(std::pair(OverviewTab::sessionTitle(session, running, s.now), session), [&] {
        std::vector<QWidget*> parts{Kit::caps(OverviewTab::sessionTitle(session, running, s.now))};
        if (session) parts.push_back(StatsPages::sessionTiles(*session));
        return Kit::stack(parts);
    });

    // A new bucket, or none, collapses the list.
    if (applied_ && energy_.bucket != in.bucket) showsAllApps_ = false;
    // applied_ keeps the first apply from collapsing a list that was constructed expanded.
    applied_ = true;
    // Stored so that setShowsAllApps and chooseBucket can redraw the energy part without a new
    // snapshot.
    energy_ = Energy{.consumption = s.consumption,
                     .statsConsumption = s.statsConsumption,
                     .bucketConsumption = s.bucketConsumption,
                     .liveNow = s.liveNow,
                     .adapterPower = s.adapterPower,
                     .buckets = s.buckets,
                     .session = session,
                     .running = running,
                     .bucket = in.bucket};
    applyEnergy();
}

void SessionTabView::applyNow(const StatsSnapshot& s, bool onAC) {
    const auto flow = OverviewTab::adapterFlow(onAC, s.adapterPower);
    // A measured machine draw above zero wins. Otherwise the live reading is used, if there is
    // one.
    const std::optional<ConsumptionViewModel> nowModel =
        s.consumption.machineWatts() > 0 ? std::optional(s.consumption) : s.liveNow;
    // With no now block, the view pointers are cleared, so the accessors and the later in-place
    // updates see null rather than an old view.
    if (!OverviewTab::hasNowBlock(onAC, flow, nowModel)) {
        now_->show(NowKind::none, [] { return nullptr; });
        drawNow_ = nullptr;
        adapterFlow_ = nullptr;
        promise_ = nullptr;
        return;
    }
    // The adapter flow wins. Next, on battery with a now model, comes the draw block. Otherwise
    // only the promise line is built. For example, on AC without a flow, a needed now block is
    // promiseOnly.
    const NowKind kind = flow ? NowKind::flow : !onAC && nowModel ? NowKind::draw : NowKind::promiseOnly;
    std::optional<DSAdapterFlowBlock> flowBlock;
    if (flow)
        flowBlock = DSAdapterFlowBlock{
            .nameplateWatts = s.adapterRatingWatts ? static_cast<double>(*s.adapterRatingWatts) : 0.0,
            .adapterName = s.adapterName,
            .deliveredWatts = flow->adapterWatts,
            .machineWatts = flow->machineWatts,
            .measuredMinutes = flow->measuredSeconds / 60};
    std::optional<DSDrawNowBlock> drawBlock;
    if (kind == NowKind::draw)
        drawBlock = DSDrawNowBlock{.machineWatts = nowModel->machineWatts(),
                                   .poolWatts = nowModel->poolWatts(),
                                   .horizonMinutes = nowModel->horizonMinutes};
    auto info = [open = actions_.openMethodology] {
        if (open) open(MethodologyTopic::watts);
    };
    // Built with its first figures; later ones roll in place.
    const bool built = now_->show(kind, [&]() -> QWidget* {
        // Both pointers are reset before building, so only the view of the current kind is kept.
        drawNow_ = nullptr;
        adapterFlow_ = nullptr;
        std::vector<QWidget*> parts;
        if (flowBlock) {
            adapterFlow_ = new DSAdapterFlowBlockView(*flowBlock, nullptr, info);
            parts.push_back(adapterFlow_);
        } else if (drawBlock) {
            drawNow_ = new DSDrawNowBlockView(*drawBlock, nullptr, info);
            parts.push_back(drawNow_);
        }
        // Each rebuild makes a fresh promise slot, and the promise line below is always shown in
        // the current one.
        promise_ = new StatsSlot;
        promise_->setObjectName(QStringLiteral("promise"));
        parts.push_back(promise_);
        // The block and the promise sit 6 apart with a divider under them, and the pair is spaced
        // from the rest by the page spacing.
        return Kit::stack({Kit::stack(parts, 6), Kit::divider()}, Kit::pageSpacing);
    });
    // When show reports no rebuild, the new figures go into the existing block. The block checks
    // skip a kind that has no such block.
    if (!built && adapterFlow_ && flowBlock) adapterFlow_->setBlock(*flowBlock);
    if (!built && drawNow_ && drawBlock) drawNow_->setBlock(*drawBlock);

    // For any kind but none, the code reads the battery header's time to empty and the low
    // stretch. It depends on OverviewTab::promise returning none whenever either one is absent.
    PromiseKey promise{.kind = OverviewTab::promise(s.header, s.consumption.poolStretchLow)};
    if (promise.kind != OverviewTab::PromiseKind::none) {
        promise.minutes = *s.header.asOnBattery()->timeToEmptyMinutes;
        promise.stretch = *s.consumption.poolStretchLow;
    }
    // A none key builds nothing, so the promise slot stays empty.
    promise_->show(promise, [&]() -> QWidget* {
        switch (promise.kind) {
        case OverviewTab::PromiseKind::promise:
            return new DSPromiseLineView(q(Strings::overviewPromiseLead()), promise.minutes, promise.stretch,
                                         q(Strings::popoverHeroRangeInfo()), [open = actions_.openMethodology] {
                                             if (open) open(MethodologyTopic::minutes);
                                         });
        case OverviewTab::PromiseKind::quiet: {
            auto* quiet = new DSLabel(q(Strings::overviewQuiet()), DSText::subheadline, DSColor::textTertiary);
            quiet->setObjectName(QStringLiteral("quiet"));
            return quiet;
        }
        case OverviewTab::PromiseKind::none: break;
        }
        return nullptr;
    });
}

void SessionTabView::chooseBucket(std::optional<Instant> bucket) {
    // An empty column holds no windows to narrow the lists to.
    if (bucket && !StatsOverview::hasBucket(energy_.buckets, *bucket)) return;
    // Passing no bucket always gets through the check above and clears the filter. The choice goes
    // out through the action, and energy_.bucket changes only in a later apply.
    if (actions_.chooseBucket) actions_.chooseBucket(bucket);
}

void SessionTabView::setShowsAllApps(bool on) {
    // Asking for the current state does nothing. Otherwise the change and the redraw run through
    // withContentMotion.
    if (on == showsAllApps_) return;
    withContentMotion([&] {
        showsAllApps_ = on;
        applyEnergy();
    });
}

void SessionTabView::applyEnergy() {
    const auto& e = energy_;
    const auto period = StatsOverview::periodConsumption(e.statsConsumption, e.consumption);
    const auto window = StatsOverview::windowConsumption(e.bucketConsumption, e.statsConsumption, e.consumption);

    std::vector<Group> groups;
    std::vector<OverviewTab::BaselineRow> baseline;
    // Period mode holds whenever the stored period has groups. In that mode the groups, the
    // baseline and the leader all come from the window consumption.
    bool periodMode = !period.groups.empty();
    bool hasList = true;
    std::optional<std::string> leader;
    if (periodMode) {
        groups = StatsOverview::overviewGroups(window);
        baseline = OverviewTab::baselineRows(window);
        // The leader is picked among the rows visible for the current expand state, together with
        // the baseline rows.
        leader = OverviewTab::surfaceLeaderID(OverviewTab::visibleGroups(groups, showsAllApps_), baseline);
    } else if (e.liveNow) {
        groups = OverviewTab::liveGroups(*e.liveNow);
        // The live list has no baseline, so the leader is picked from the visible live rows alone.
        leader = OverviewTab::surfaceLeaderID(OverviewTab::visibleGroups(groups, showsAllApps_), {});
    } else if (const auto adapter = OverviewTab::adapterGroups(e.adapterPower)) {
        // The adapter's rows never lead: their shares are of another whole.
        groups = *adapter;
    } else {
        // With no source, the apps block is hidden and the empty state is shown below.
        hasList = false;
    }

    // The chart, only over the stored period.
    const auto model =
        periodMode ? OverviewChart::chart(StatsOverview::overviewBars(e.buckets), StatsOverview::overviewScale(e.buckets),
                                          e.session, e.bucket)
                   : std::nullopt;
    // The key is only whether a model exists, so the view is built once and later models reach it
    // through setChart below.
    chartSlot_->show(model.has_value(), [&]() -> QWidget* {
        // chart_ is reset first, so it is null whenever no chart is drawn.
        chart_ = nullptr;
        if (!model) return nullptr;
        chart_ = new DSBarChartView(
            *model, [](Instant date) { return q(ClockFormatter::time(date)); },
            [this](std::optional<Instant> bucket) { chooseBucket(bucket); });
        chart_->setObjectName(QStringLiteral("session-chart"));
        return chart_;
    });
    if (chart_ && model) {
        // The view marks that it labels dates; the rest decides a redraw.
        auto next = *model;
        next.hasAxisFormatter = chart_->chart().hasAxisFormatter;
        if (!(chart_->chart() == next)) chart_->setChart(next);
    }

    // The same caption, which depends on whether the session is running, heads both the app list
    // and the baseline.
    const std::string caption = OverviewTab::listCaption(e.running);
    HeadKey head;
    if (periodMode) {
        const auto range =
            e.bucket ? std::optional(StatsOverview::bucketRangeLabel(e.buckets, *e.bucket)) : std::nullopt;
        head = {OverviewTab::filterTitle(range), e.bucket.has_value(), caption};
    }
    head_->show(head, [&]() -> QWidget* {
        // Outside period mode, head keeps its defaults and this slot stays empty.
        if (!periodMode) return nullptr;
        DSListHeadView* view = nullptr;
        if (head.filtered) {
            auto* clear = new DSInlineLink(q(Strings::statsFilterClear()), DSColor::accent);
            clear->setObjectName(QStringLiteral("clear-filter"));
            // Clearing goes through chooseBucket with no bucket, which always gets through its
            // check.
            QObject::connect(clear, &QAbstractButton::clicked, clear, [this] { chooseBucket(std::nullopt); });
            view = new DSListHeadView(q(head.title), std::nullopt, {}, clear);
        } else {
            auto* accessory =
                new DSListHeadCaptionView(DSListHeadCaption{.text = head.caption, .overRowNumbers = true});
            view = new DSListHeadView(q(head.title), q(Strings::statsAppsInfo()),
                                      [open = actions_.openMethodology] {
                                          if (open) open(MethodologyTopic::sum);
                                      },
                                      accessory);
        }
        view->setObjectName(QStringLiteral("apps-head"));
        return view;
    });

    AppListKey list;
    // The empty text uses the filtered wording only when a bucket narrows a period list.
    if (hasList) list = appListKey(groups, showsAllApps_, leader, periodMode && e.bucket.has_value());
    list_->show(std::pair(hasList, list), [&]() -> QWidget* {
        if (!hasList) return nullptr;
        if (list.empty) return Kit::inlineEmpty(*list.empty);
        // One extra row is added for Other when it exists. For example, 5 shown rows plus Other
        // give 6, and index 5 builds the Other row.
        const int rows = static_cast<int>(list.rows.size()) + (list.other ? 1 : 0);
        auto* panel = new DSWindowListView(rows, [&](int i) -> QWidget* {
            if (static_cast<std::size_t>(i) < list.rows.size()) {
                const auto& r = list.rows[static_cast<std::size_t>(i)];
                auto* row = new DSWindowRowView(r.row, [open = actions_.openApp, id = r.id] {
                    if (open) open(id);
                });
                row->setObjectName(QStringLiteral("app-row"));
                return row;
            }
            // Any index past the shown rows is the Other row, and clicking it expands the list.
            auto* other = new DSWindowRowView(*list.other, [this] { setShowsAllApps(true); });
            other->setObjectName(QStringLiteral("other-row"));
            return other;
        });
        panel->setObjectName(QStringLiteral("app-list"));
        std::vector<QWidget*> parts{panel};
        if (list.link) {
            auto* link = new DSExpandLink(list.link->first, list.link->second);
            link->setObjectName(QStringLiteral("expand-link"));
            QObject::connect(link, &DSExpandLink::expandedChanged, link, [this](bool on) { setShowsAllApps(on); });
            parts.push_back(link);
        }
        return Kit::stack(parts);
    });
    // Hiding the apps block removes the head and the list together.
    apps_->setVisible(hasList);

    // Baseline rows get their role against the same leader as the apps, matched by title. The
    // baseline is empty outside period mode, so the section drops out there.
    BaselineKey base{.caption = caption};
    const auto baselineLeader = leader;
    for (const auto& r : baseline)
        base.rows.push_back(powerRow(DSAppIcon::symbol(r.symbol), r.title, r.watts, costCaption(r.spentMinutes),
                                     OverviewTab::role(r.title, baselineLeader)));
    baseline_->show(base, [&]() -> QWidget* {
        if (base.rows.empty()) return nullptr;
        auto* head = new DSListHeadView(
            q(Strings::powerRestTitle()), q(Strings::statsSystemInfo()),
            [open = actions_.openMethodology] {
                if (open) open(MethodologyTopic::system);
            },
            new DSListHeadCaptionView(DSListHeadCaption{.text = base.caption, .overRowNumbers = true}));
        auto* panel = new DSWindowListView(static_cast<int>(base.rows.size()), [&](int i) -> QWidget* {
            auto* row = new DSWindowRowView(base.rows[static_cast<std::size_t>(i)], [open = actions_.openMethodology] {
                if (open) open(MethodologyTopic::system);
            });
            row->setObjectName(QStringLiteral("baseline-row"));
            return row;
        });
        panel->setObjectName(QStringLiteral("baseline-list"));
        return Kit::stack({head, panel});
    });

    // Keyed on hasList, so the empty state appears only when no source produced a list.
    empty_->show(hasList, [&]() -> QWidget* {
        if (hasList) return nullptr;
        return new DSEmptyState(QStringLiteral("chart.bar"), q(Strings::statsOverviewEmpty()),
                                q(Strings::statsOverviewEmptyDetail()));
    });
}

} // namespace vantorel
