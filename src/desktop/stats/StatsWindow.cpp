#include "desktop/stats/StatsWindow.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

#include "core/text/Strings.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/viewmodel/StatsOverview.h"
#include "desktop/design/DSHintLayerView.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/stats/AppPageView.h"
#include "desktop/stats/PageCrossfade.h"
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
    picker_ = new DSInlineSegmented(tabs, static_cast<int>(navigation_.statsTab().get().value),
                                    DSInlineSegmented::Size::tabs);
    picker_->setAccessibleName(QString::fromStdString(Strings::statsWindowTitle()));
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
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No stop of its own on the Tab path, where a screen reader would find a
    // nameless pane: it scrolls to what has focus inside it, and the scroll
    // keys pressed there reach it all the same.
    scroll_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(scroll_, 1);

    auto again = [this](const auto&) { rebuild(); };
    subscriptions_.push_back(navigation_.statsTab().subscribe([this](const StatsTab& tab) {
        picker_->setSelection(static_cast<int>(tab.value));
        // Any change of tab closes an open battery page.
        if (navigation_.batteryPage().get()) navigation_.batteryPage().set(std::nullopt);
        rebuild();
    }));
    subscriptions_.push_back(navigation_.selectedAppID().subscribe([this](const auto&) {
        dropUnknownApp();
        rebuild();
    }));
    subscriptions_.push_back(navigation_.selectedSessionID().subscribe(again));
    subscriptions_.push_back(navigation_.batteryPage().subscribe(again));
    subscriptions_.push_back(navigation_.statsPeriod().subscribe(again));
    subscriptions_.push_back(navigation_.selectedPeriodAppName().subscribe(again));
    subscriptions_.push_back(navigation_.subscribeSelectedNight(again));
    // A chosen or cleared bucket collapses the application list.
    subscriptions_.push_back(navigation_.selectedStatsBucket().subscribe([this](const auto&) {
        showsAll_ = false;
        rebuild();
    }));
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
    const bool liveMoved = !(snapshot.consumption == snapshot_.consumption);
    snapshot_ = std::move(snapshot);
    // The application page follows the live list with its chart and composition.
    if (liveMoved) appFeed_->reload();
    rebuild();
}

void StatsWindow::chooseTab(StatsTab tab) {
    navigation_.resetStatsNavigation();
    navigation_.statsTab().set(tab);
    picker_->setSelection(static_cast<int>(navigation_.statsTab().get().value));
}

void StatsWindow::dropUnknownApp() {
    const auto id = navigation_.selectedAppID().get();
    if (!id) return;
    const auto window =
        StatsOverview::windowConsumption(snapshot_.bucketConsumption, snapshot_.statsConsumption, snapshot_.consumption);
    if (!StatsRoute::selectedGroup(id, window, snapshot_.consumption.asPeriod(), snapshot_.live))
        navigation_.selectedAppID().set(std::nullopt);
}

StatsRoute StatsWindow::route() const {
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
    const bool newPage = next.id() != routeID_;
    if (newPage) showsAll_ = false;
    routeID_ = next.id();
    if (const auto* app = std::get_if<PeriodConsumption::Group>(&next.page)) {
        if (newPage || appFeed_->groupID() != app->id) {
            grouping_ = AppPage::Grouping::roles;
            appFeed_->open(app->id, app->name);
        }
    } else if (appFeed_->groupID()) {
        appFeed_->close();
    }
    QWidget* page = buildPage(next);
    const int keep = scroll_->verticalScrollBar()->value();
    // The page on screen, to fade out over the new one.
    const bool fades = newPage || std::exchange(crossfadeNext_, false);
    const QPixmap previous = fades && page_ && isVisible() ? scroll_->viewport()->grab() : QPixmap();
    // takeWidget + deleteLater: the page whose link was clicked is still on the stack.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(page);
    page_ = page;
    scroll_->verticalScrollBar()->setValue(newPage ? 0 : keep);
    if (fades) PageCrossfade::start(scroll_->viewport(), previous);
    rebuilding_ = false;
}

QWidget* StatsWindow::buildPage(const StatsRoute& route) {
    StatsPages::Actions actions;
    auto* nav = &navigation_;
    actions.openApp = [nav](const std::string& id) { nav->setSelectedAppID(id); };
    actions.openSession = [this](const SessionSummary& s) {
        if (hooks_.openSession) hooks_.openSession(s);
        else navigation_.selectedSessionID().set(s.id);
    };
    actions.openNight = [nav](const SessionGap& gap, const NightSummary& night) {
        nav->setSelectedNight(SelectedNight{gap, night});
    };
    actions.openPeriodApp = [nav](const std::string& name) { nav->selectedPeriodAppName().set(name); };
    actions.choosePeriod = [nav](StatsPeriod p) { nav->statsPeriod().set(p); };
    actions.quitGroup = hooks_.quitGroup;
    actions.setGrouping = [this](AppPage::Grouping grouping) {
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
        showsAll_ = on;
        rebuild();
    };
    struct Builder {
        StatsWindow& w;
        StatsPages::Actions& a;
        QWidget* operator()(const PeriodConsumption::Group& g) {
            a.back = [&nav = w.navigation_] { nav.selectedAppID().set(std::nullopt); };
            return AppPageView::build(w.snapshot_, g, w.navigation_.statsPeriod().get(),
                                      {w.appFeed_->history(), w.appFeed_->receipt(), w.grouping_}, a);
        }
        QWidget* operator()(BatteryPage) {
            // The battery detail pages belong to the battery subsystem's widgets.
            return w.hooks_.batteryTab ? w.hooks_.batteryTab() : new QWidget;
        }
        QWidget* operator()(const AppPeriodHistory& h) {
            a.back = [&nav = w.navigation_] { nav.selectedPeriodAppName().set(std::nullopt); };
            auto open = a.openSession;
            a.openSession = [&nav = w.navigation_, open](const SessionSummary& s) {
                nav.selectedPeriodAppName().set(std::nullopt);
                open(s);
            };
            return StatsPages::periodAppPage(h, w.navigation_.statsPeriod().get(), w.showsAll_, w.snapshot_, a);
        }
        QWidget* operator()(const SelectedNight& n) {
            a.back = [&nav = w.navigation_] { nav.setSelectedNight(std::nullopt); };
            return StatsPages::nightPage(n, w.showsAll_, a);
        }
        QWidget* operator()(const SessionSummary& s) {
            a.back = [&nav = w.navigation_] { nav.selectedSessionID().set(std::nullopt); };
            return StatsPages::sessionPage(w.snapshot_, s, a);
        }
        QWidget* operator()(StatsTab tab) {
            switch (tab.value) {
            case StatsTab::session:
                return StatsPages::sessionTab(w.snapshot_, w.showsAll_, a, w.navigation_.selectedStatsBucket().get());
            case StatsTab::history:
                return StatsPages::historyTab(w.snapshot_, w.navigation_.statsPeriod().get(), w.showsAll_, a);
            case StatsTab::battery: return w.hooks_.batteryTab ? w.hooks_.batteryTab() : new QWidget;
            }
            return new QWidget;
        }
    };
    QWidget* page = std::visit(Builder{*this, actions}, route.page);
    page->setObjectName(QString::fromStdString(route.id()));
    return page;
}

} // namespace vantorel
