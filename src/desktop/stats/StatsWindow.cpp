/*
 * Hosts the statistics window: a tab picker above a scroll area that holds one StatsPageView at a
 * time. Each subscribed navigation value and each new snapshot leads to rebuild, which derives a
 * StatsRoute from navigation plus snapshot. A route with the same id keeps its page and hands it
 * new inputs in place. A new id builds a fresh page, swaps it into the scroll area and crossfades
 * from a grab of the old one. Page state that must outlive a rebuild (showsAll_, grouping_) lives
 * in the window, and buildPage wires the Actions callbacks that write navigation back, which in
 * turn triggers rebuild.
 */
#include "desktop/stats/StatsWindow.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

#include "core/text/Strings.h"
#include "core/viewmodel/AppPeriodPage.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsOverview.h"
#include "desktop/design/DSHintLayerView.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/stats/AppPageView.h"
#include "desktop/stats/PageCrossfade.h"
#include "desktop/stats/HistoryTabView.h"
#include "desktop/stats/KeyedPageView.h"
#include "desktop/stats/SessionTabView.h"
#include "desktop/stats/StatsPages.h"

namespace vantorel {

StatsWindow::StatsWindow(StatsNavigation& navigation, Hooks hooks, QWidget* parent)
    : QWidget(parent), navigation_(navigation), hooks_(std::move(hooks)) {
    // Built before the first page: a history answering at once finds it ready.
    appFeed_ = std::make_unique<AppPageFeed>(hooks_.appHistory, hooks_.appReceipt, [this] { rebuild(); });
    setWindowTitle(QString::fromStdString(Strings::statsWindowTitle()));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(720, 800);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    std::vector<DSInlineSegmented::Option> tabs;
    for (const auto& tab : StatsTab::available())
        tabs.push_back({static_cast<int>(tab.value), QString::fromStdString(tab.title())});
    // The picker starts on the tab that navigation already holds.
    picker_ = new DSInlineSegmented(tabs, static_cast<int>(navigation_.statsTab().get().value),
                                    DSInlineSegmented::Size::tabs);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(picker_);
    bar->addStretch(1);
    column->addLayout(bar);
    connect(picker_, &DSInlineSegmented::selectionChanged, this,
            [this](const QVariant& v) { chooseTab(StatsTab{static_cast<StatsTab::Case>(v.toInt())}); });

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // With the widget resizable and horizontal scrolling off, each page takes the viewport's
    // width.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll_, 1);

    // The new value is ignored because rebuild reads every navigation value itself.
    auto again = [this](const auto&) { rebuild(); };
    subscriptions_.push_back(navigation_.statsTab().subscribe([this](const StatsTab& tab) {
        picker_->setSelection(static_cast<int>(tab.value));
        // Any change of tab closes an open battery page.
        if (navigation_.batteryPage().get()) navigation_.batteryPage().set(std::nullopt);
        rebuild();
    }));
    subscriptions_.push_back(navigation_.selectedAppID().subscribe([this](const auto&) {
        // The selected id is checked before rebuilding, so an id with no group in the current
        // consumption is cleared rather than routed.
        dropUnknownApp();
        rebuild();
    }));
    subscriptions_.push_back(navigation_.selectedSessionID().subscribe(again));
    subscriptions_.push_back(navigation_.batteryPage().subscribe(again));
    subscriptions_.push_back(navigation_.statsPeriod().subscribe(again));
    subscriptions_.push_back(navigation_.selectedPeriodAppName().subscribe(again));
    subscriptions_.push_back(navigation_.subscribeSelectedNight(again));
    // A chosen or cleared bucket collapses the application list.
    // A chosen or cleared bucket narrows the lists with the content motion,
    // on the same page (the chart keeps the keyboard).
    subscriptions_.push_back(navigation_.selectedStatsBucket().subscribe([this](const auto&) {
        showsAll_ = false;
        // fadeInPlace_ is consumed by the next in-place apply, so the bucket change fades even
        // though the route stays the same.
        fadeInPlace_ = true;
        rebuild();
    }));
    // Builds and shows the page for the starting navigation.
    rebuild();
    // The hints float over every page; the layer lets clicks through.
    DSHintLayerView::install(this);
}

void StatsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An application page coming back on screen asks for its history again.
    appFeed_->reload();
    if (hooks_.appeared) hooks_.appeared();
}

void StatsWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (hooks_.disappeared) hooks_.disappeared();
}

StatsWindow::~StatsWindow() = default;

void StatsWindow::setSnapshot(StatsSnapshot snapshot) {
    // Only a change in the main consumption reloads the application history; any other change in
    // the snapshot just rebuilds.
    const bool liveMoved = !(snapshot.consumption == snapshot_.consumption);
    snapshot_ = std::move(snapshot);
    // The application page follows the live list with its chart and composition.
    if (liveMoved) appFeed_->reload();
    rebuild();
}

void StatsWindow::chooseTab(StatsTab tab) {
    // Navigation is reset before the tab is written, so the tab subscription rebuilds with the
    // other selections already cleared.
    navigation_.resetStatsNavigation();
    navigation_.statsTab().set(tab);
    // The picker is set from navigation after the write, so it shows the tab that navigation
    // actually holds.
    picker_->setSelection(static_cast<int>(navigation_.statsTab().get().value));
}

void StatsWindow::dropUnknownApp() {
    const auto id = navigation_.selectedAppID().get();
    if (!id) return;
    // This is the same window consumption that route() uses, so an id cleared here is one that
    // route() would find no group for.
    const auto window =
        StatsOverview::windowConsumption(snapshot_.bucketConsumption, snapshot_.statsConsumption, snapshot_.consumption);
    if (!StatsRoute::selectedGroup(id, window, snapshot_.consumption.asPeriod(), snapshot_.live))
        navigation_.selectedAppID().set(std::nullopt);
}

StatsRoute StatsWindow::route() const {
    // The app, period app and session are resolved against the current snapshot, and
    // StatsRoute::of picks the page from the combined state.
    StatsRoute::State state;
    const auto window =
        StatsOverview::windowConsumption(snapshot_.bucketConsumption, snapshot_.statsConsumption, snapshot_.consumption);
    state.selectedGroup = StatsRoute::selectedGroup(navigation_.selectedAppID().get(), window,
                                                    snapshot_.consumption.asPeriod(), snapshot_.live);
    state.statsTab = navigation_.statsTab().get();
    state.batteryPage = navigation_.batteryPage().get();
    state.selectedPeriodApp =
        StatsOverview::selectedPeriodApp(navigation_.selectedPeriodAppName().get(), snapshot_.sessions,
                                         snapshot_.sessionsSince, navigation_.statsPeriod().get(), snapshot_.now);
    state.selectedNight = navigation_.selectedNight();
    // A session id missing from snapshot_.sessions leaves selectedSession empty.
    if (const auto id = navigation_.selectedSessionID().get())
        for (const auto& s : snapshot_.sessions)
            if (s.id == *id) {
                state.selectedSession = s;
                break;
            }
    return StatsRoute::of(state);
}

void StatsWindow::rebuild() {
    // A write from inside a page's callback lands here again: the outer pass finishes the job.
    if (rebuilding_) return;
    rebuilding_ = true;
    const auto next = route();
    // The route id decides page identity. The same id keeps the page, while a new id resets
    // showsAll_ and, further down, scrolls to the top.
    const bool newPage = next.id() != routeID_;
    if (newPage) showsAll_ = false;
    routeID_ = next.id();
    // Entering an application route, or moving to another group, opens the feed and resets
    // grouping to roles. Any other route closes a feed that is still open.
    if (const auto* app = std::get_if<PeriodConsumption::Group>(&next.page)) {
        if (newPage || appFeed_->groupID() != app->id) {
            grouping_ = AppPage::Grouping::roles;
            appFeed_->open(app->id, app->name);
        }
    } else if (appFeed_->groupID()) {
        appFeed_->close();
    }
    // A grouping change sets crossfadeNext_, so the next pass on the same route builds the page
    // afresh with a crossfade instead of applying the inputs in place.
    const bool fades = newPage || std::exchange(crossfadeNext_, false);
    const StatsPageView::Inputs inputs{.snapshot = snapshot_,
                                       .period = navigation_.statsPeriod().get(),
                                       .bucket = navigation_.selectedStatsBucket().get()};
    if (!fades && page_) {
        // The same page takes the new values in place: focus, hover and
        // scroll position stay.
        const bool fadeInPlace = std::exchange(fadeInPlace_, false);
        // The viewport is grabbed only when a fade was asked for and the window is visible;
        // otherwise an empty pixmap is passed on.
        const QPixmap before = fadeInPlace && isVisible() ? scroll_->viewport()->grab() : QPixmap();
        page_->apply(inputs);
        PageCrossfade::start(scroll_->viewport(), before);
        rebuilding_ = false;
        return;
    }
    fadeInPlace_ = false;
    // The new page is filled before it replaces the old one in the scroll area.
    StatsPageView* page = buildPage(next);
    page->apply(inputs);
    // The offset is read before the swap. A forced rebuild of the same route restores it, while a
    // new route starts at 0.
    const int keep = scroll_->verticalScrollBar()->value();
    // The page on screen, to fade out over the new one.
    const QPixmap previous = page_ && isVisible() ? scroll_->viewport()->grab() : QPixmap();
    // takeWidget + deleteLater: the page whose link was clicked is still on the stack.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(page);
    page_ = page;
    scroll_->verticalScrollBar()->setValue(newPage ? 0 : keep);
    PageCrossfade::start(scroll_->viewport(), previous);
    rebuilding_ = false;
}

// The Actions are filled once here. The Builder then sets back, and for the period app page also
// wraps openSession, before copying them into the chosen page.
StatsPageView* StatsWindow::buildPage(const StatsRoute& route) {
    StatsPages::Actions actions;
    auto* nav = &navigation_;
    // Navigation is captured by pointer; the window holds it by reference.
    actions.openApp = [nav](const std::string& id) { nav->setSelectedAppID(id); };
    actions.openSession = [this](const SessionSummary& s) {
        if (hooks_.openSession) {
            hooks_.openSession(s);
            return;
        }
        // The running session is the session tab; any other opens its page.
        if (JournalModel::journalDestination(s.id, snapshot_.runningSessionID).isRunning()) {
            navigation_.selectedSessionID().set(std::nullopt);
            navigation_.statsTab().set(StatsTab{StatsTab::session});
        } else {
            navigation_.selectedSessionID().set(s.id);
        }
    };
    actions.openNight = [nav](const SessionGap& gap, const NightSummary& night) {
        nav->setSelectedNight(SelectedNight{gap, night});
    };
    actions.openPeriodApp = [nav](const std::string& name) { nav->selectedPeriodAppName().set(name); };
    actions.choosePeriod = [nav](StatsPeriod p) { nav->statsPeriod().set(p); };
    actions.quitGroup = hooks_.quitGroup;
    actions.quitActions = hooks_.quitActions;
    actions.setGrouping = [this](AppPage::Grouping grouping) {
        // grouping_ is part of the application page's key and is passed to AppPageView::build.
        grouping_ = grouping;
        // The composition changes with the content motion.
        crossfadeNext_ = true;
        rebuild();
    };
    actions.chooseBucket = [nav](std::optional<Instant> bucket) { nav->setSelectedStatsBucket(bucket); };
    actions.openMethodology = [this](MethodologyTopic topic) {
        if (hooks_.openMethodology) hooks_.openMethodology(topic);
    };
    actions.setShowsAll = [this](bool on) {
        // showsAll_ is read by the period app and night page keys, so this rebuild gives those
        // pages a changed key.
        showsAll_ = on;
        rebuild();
    };
    using Inputs = StatsPageView::Inputs;
    // std::visit picks one operator for each alternative of route.page.
    struct Builder {
        StatsWindow& w;
        StatsPages::Actions& a;
        StatsPageView* operator()(const PeriodConsumption::Group& g) {
            // Each route's back clears the navigation value that opened that route.
            a.back = [&nav = w.navigation_] { nav.selectedAppID().set(std::nullopt); };
            // Everything the application page reads; the clock only through
            // the sessions of its period.
            using Key = std::tuple<PeriodConsumption::Group, StatsPeriod, AppHistory, std::optional<QuitReceipt>,
                                   AppPage::Grouping, HeaderViewModel, ConsumptionViewModel,
                                   std::optional<ConsumptionViewModel>, std::optional<ConsumptionViewModel>,
                                   std::optional<ACPowerBreakdown>, std::optional<std::string>,
                                   std::vector<SessionSummary>, std::optional<QuitFlow>>;
            // KeyedPageView is given a key function and a build function. The key gathers every
            // value the build reads, so an equal key leaves the page as it is.
            return new KeyedPageView<Key>(
                [&w = w, g](const Inputs& in) {
                    const auto& s = in.snapshot;
                    // Only a quit of this application shows on its page.
                    auto quit = s.quitFlow && s.quitFlow->appName == g.name ? s.quitFlow : std::nullopt;
                    return Key{g, in.period, w.appFeed_->history(), w.appFeed_->receipt(), w.grouping_, s.header,
                               s.consumption, s.statsConsumption, s.bucketConsumption, s.adapterPower, s.ownBundleID,
                               StatsOverview::sessionsInPeriod(s.sessions, in.period, s.now), std::move(quit)};
                },
                [&w = w, g, a = a](const Inputs& in) {
                    return AppPageView::build(in.snapshot, g, in.period,
                                              {w.appFeed_->history(), w.appFeed_->receipt(), w.grouping_}, a);
                });
        }
        StatsPageView* operator()(BatteryPage) { return w.batteryPage(); }
        StatsPageView* operator()(const AppPeriodHistory& h) {
            a.back = [&nav = w.navigation_] { nav.selectedPeriodAppName().set(std::nullopt); };
            auto open = a.openSession;
            // Opening a run from this page first clears the period application, then does the
            // usual open.
            a.openSession = [&nav = w.navigation_, open](const SessionSummary& s) {
                nav.selectedPeriodAppName().set(std::nullopt);
                open(s);
            };
            // The clock reaches the page only through its rows' texts.
            using Key = std::tuple<AppPeriodHistory, StatsPeriod, bool, std::vector<AppPeriodPage::RunRow>>;
            return new KeyedPageView<Key>(
                [&w = w, h](const Inputs& in) {
                    std::vector<AppPeriodPage::RunRow> rows;
                    // Rows are keyed by their rendered texts. A snapshot whose new clock changes
                    // none of these texts gives an equal key.
                    for (const auto& appearance : AppPeriodPage::shownAppearances(h, w.showsAll_))
                        rows.push_back(AppPeriodPage::row(appearance, in.snapshot.now));
                    return Key{h, in.period, w.showsAll_, std::move(rows)};
                },
                [&w = w, h, a = a](const Inputs& in) {
                    return StatsPages::periodAppPage(h, in.period, w.showsAll_, in.snapshot, a);
                });
        }
        StatsPageView* operator()(const SelectedNight& n) {
            a.back = [&nav = w.navigation_] { nav.setSelectedNight(std::nullopt); };
            using Key = std::pair<SelectedNight, bool>;
            return new KeyedPageView<Key>([&w = w, n](const Inputs&) { return Key{n, w.showsAll_}; },
                                          [&w = w, n, a = a](const Inputs&) {
                                              return StatsPages::nightPage(n, w.showsAll_, a);
                                          });
        }
        StatsPageView* operator()(const SessionSummary& session) {
            a.back = [&nav = w.navigation_] { nav.selectedSessionID().set(std::nullopt); };
            // A finished session does not follow the clock.
            using Key = std::tuple<SessionSummary, bool, std::optional<Instant>>;
            return new KeyedPageView<Key>(
                [session](const Inputs& in) {
                    const auto& s = in.snapshot;
                    // For the running session, the key carries the snapshot's now, so each
                    // snapshot changes it. A finished session has nullopt there, so its key stays
                    // equal.
                    const bool current = s.runningSessionID && *s.runningSessionID == session.id;
                    return Key{session, current, current ? std::optional(s.now) : std::nullopt};
                },
                [session, a = a](const Inputs& in) { return StatsPages::sessionPage(in.snapshot, session, a); });
        }
        StatsPageView* operator()(StatsTab tab) {
            // A tab value outside these cases falls through to the battery page.
            switch (tab.value) {
            case StatsTab::session: return new SessionTabView(a);
            case StatsTab::history: return new HistoryTabView(a);
            case StatsTab::battery: return w.batteryPage();
            }
            return w.batteryPage();
        }
    };
    StatsPageView* page = std::visit(Builder{*this, actions}, route.page);
    // The route id becomes the page's object name.
    page->setObjectName(QString::fromStdString(route.id()));
    return page;
}

StatsPageView* StatsWindow::batteryPage() {
    // The battery pages come from their own subsystem; they are drawn again
    // when their host says their data moved, not on every snapshot.
    return new KeyedPageView<std::uint64_t>(
        [this](const StatsPageView::Inputs&) {
            // Without a batteryGeneration hook, the counter increments on each key computation, so
            // the key never repeats and the page is built again on every apply.
            return hooks_.batteryGeneration ? hooks_.batteryGeneration() : ++batteryDraws_;
        },
        [this](const StatsPageView::Inputs&) { return hooks_.batteryTab ? hooks_.batteryTab() : new QWidget; });
}

} // namespace vantorel
