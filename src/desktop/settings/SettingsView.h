#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/settings/MethodologyTopic.h"
#include "core/settings/SettingsTab.h"
#include "core/support/Observable.h"
#include "desktop/settings/GeneralSettingsTab.h"
#include "desktop/settings/NotificationSettingsTab.h"

class QScrollArea;
class QVariantAnimation;

namespace vantorel {

class AppSettings;
class ContentViewModel;
class DSInlineSegmented;

// The settings window: a fixed 460 × 460 surface with the tab switcher on top
// and the shown tab below it in a vertical scroll view. Other windows choose
// the tab (and a methodology topic) through the content model before they
// open it; the window takes the model's tab when it is shown and follows
// both while it is open. The switcher changes the shown tab only, never the
// model's. A tab's view is made when it is shown and dropped when another is.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 460;
    static constexpr int fixedHeight = 460;

    struct Hooks {
        // The window came on screen or left it (the Dock presence's count).
        std::function<void()> appeared;
        std::function<void()> disappeared;
        // The Measurements tab's page, opened at a topic; none: an empty page.
        std::function<QWidget*(std::optional<MethodologyTopic>)> methodologyPage;
        // Opens the topic on a page made above and scrolls it into view.
        std::function<void(QWidget* page, MethodologyTopic topic)> openTopic;
        GeneralSettingsTab::Services general{};
        NotificationSettingsTab::Services notifications{};
    };

    SettingsView(ContentViewModel& viewModel, AppSettings& settings, Hooks hooks, QWidget* parent = nullptr);

    SettingsTab tab() const { return tab_; }
    // The switcher's choice: the shown tab only.
    void setTab(SettingsTab tab);

    DSInlineSegmented* switcher() const { return switcher_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The shown tab's view (for the Measurements tab, the frame around the page).
    QWidget* tabView() const { return tabView_; }
    // The methodology page while the Measurements tab is shown.
    QWidget* methodologyPage() const { return methodologyPage_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    QWidget* buildTab();
    // Opens the model's topic on the page, on the next turn of the event
    // loop, so that a page just made has laid out its rows.
    void scrollToTopic();

    ContentViewModel& viewModel_;
    AppSettings& settings_;
    Hooks hooks_;
    SettingsTab tab_ = SettingsTab::general;
    DSInlineSegmented* switcher_;
    QScrollArea* scroll_;
    QWidget* tabView_ = nullptr;
    QWidget* methodologyPage_ = nullptr;
    QVariantAnimation* fade_;
    std::vector<Subscription> subscriptions_;
};

} // namespace vantorel
