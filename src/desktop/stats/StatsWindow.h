#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/MethodologyTopic.h"
#include "core/viewmodel/AppPage.h"
#include "core/viewmodel/AppPageFeed.h"
#include "core/viewmodel/InterruptionNotices.h"
#include "core/support/Observable.h"
#include "core/viewmodel/StatsRoute.h"
#include "desktop/stats/StatsPageView.h"
#include "desktop/stats/StatsSnapshot.h"

class QScrollArea;

namespace vantorel {

class DSInlineSegmented;
class StatsNavigation;

// The statistics window's frame: the tab picker, one page at a time in a
// vertical scroll view, and the route that picks the page from the
// navigation state. Every change of route returns to the top of the page.
class StatsWindow final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // Opening a session from the journal (the running one goes to the
        // session tab); by default the session is selected by id.
        std::function<void(const SessionSummary&)> openSession;
        // The battery tab's page, from its own subsystem; empty: a blank page.
        std::function<QWidget*()> batteryTab;
        // Moves whenever the battery pages' data moved; without it the
        // battery page is drawn again on every snapshot.
        std::function<std::uint64_t()> batteryGeneration;
        // The window came on screen (the view model's open flag, the Dock
        // count, the sleep episodes covering the newest session) or left it.
        std::function<void()> appeared;
        std::function<void()> disappeared;
        // An info control's methodology topic (the settings window).
        std::function<void(MethodologyTopic)> openMethodology;
        // The application page's late inputs (`AppPageFeed::from` over the
        // history model; the receipt by application name) and its Quit.
        AppPageFeed::BuildHistory appHistory;
        AppPageFeed::FindReceipt appReceipt;
        std::function<void(const std::string& groupID)> quitGroup;
        // The buttons of a quit screen shown on the application page.
        InterruptionNotices::QuitActions quitActions;
    };

    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 520;

    StatsWindow(StatsNavigation& navigation, Hooks hooks = {}, QWidget* parent = nullptr);
    ~StatsWindow() override;

    void setSnapshot(StatsSnapshot snapshot);
    // Brings the page up to date in place, for data that reaches a page by its hook.
    void refresh() { rebuild(); }
    const StatsSnapshot& snapshot() const { return snapshot_; }
    const Hooks& hooks() const { return hooks_; }

    StatsRoute route() const;
    std::string routeID() const { return routeID_; }
    const AppPageFeed& appFeed() const { return *appFeed_; }
    StatsPageView* page() const { return page_; }
    QScrollArea* scrollArea() const { return scroll_; }
    DSInlineSegmented* tabPicker() const { return picker_; }
    // The picker's write: every drill-down closed, then the tab.
    void chooseTab(StatsTab tab);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void dropUnknownApp();
    StatsPageView* buildPage(const StatsRoute& route);
    StatsPageView* batteryPage();

    StatsNavigation& navigation_;
    Hooks hooks_;
    StatsSnapshot snapshot_;
    DSInlineSegmented* picker_;
    QScrollArea* scroll_;
    StatsPageView* page_ = nullptr;
    std::uint64_t batteryDraws_ = 0;
    std::string routeID_;
    bool showsAll_ = false;
    std::unique_ptr<AppPageFeed> appFeed_;
    AppPage::Grouping grouping_ = AppPage::Grouping::roles;
    // The next rebuild fades the page on screen out, as a new page does.
    bool crossfadeNext_ = false;
    // The next update of the same page fades the old picture out over it.
    bool fadeInPlace_ = false;
    bool rebuilding_ = false;
    std::vector<Subscription> subscriptions_;
};

} // namespace vantorel
