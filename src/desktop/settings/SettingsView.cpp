/*
 * Hosts the settings window: a segmented switcher above a scroll area holding one tab's view.
 * buildTab makes that view, and rebuild replaces it whole on each tab change and on each
 * non-spontaneous show. The shown tab follows both the switcher and the model's settingsTab; a
 * change while the window is visible fades the new view in through an opacity effect that fade_
 * animates and removes when done. On the methodology tab, the page comes from
 * hooks_.methodologyPage, and the model's topic is opened on it through hooks_.openTopic one
 * event-loop turn later, only if that page is still the current one.
 */
#include "desktop/settings/SettingsView.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/design/DSMotion.h"
#include "core/settings/AppSettings.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ContentViewModel.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSHintLayerView.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/settings/SettingsTabBody.h"

namespace vantorel {

SettingsView::SettingsView(ContentViewModel& viewModel, AppSettings& settings, Hooks hooks, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), settings_(settings), hooks_(std::move(hooks)),
      fade_(DSAnimation::make(DSMotion::content, this)) {
    setFixedSize(fixedWidth, fixedHeight);
    // What the window shows when it appears; taken again then.
    tab_ = viewModel_.settingsTab().get();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    std::vector<DSInlineSegmented::Option> options;
    // One option per tab, keyed by the enum's int value, so the selection converts back with
    // static_cast.
    for (const auto tab : allSettingsTabs)
        options.push_back({static_cast<int>(tab), QString::fromStdString(title(tab))});
    switcher_ = new DSInlineSegmented(options, static_cast<int>(tab_), DSInlineSegmented::Size::tabs);
    switcher_->setFillsWidth(true);
    switcher_->setAccessibleName(QString::fromStdString(Strings::settingsSections()));
    auto* bar = new QVBoxLayout;
    bar->setContentsMargins(16, 8, 16, 6);
    bar->addWidget(switcher_);
    column->addLayout(bar);
    connect(switcher_, &DSInlineSegmented::selectionChanged, this,
            [this](const QVariant& v) { setTab(static_cast<SettingsTab>(v.toInt())); });

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No nameless stop on the Tab path: it scrolls to what has focus inside.
    scroll_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(scroll_, 1);

    // A new tab fades in with the content motion.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Without a view, or once finished has removed the effect, the cast finds nothing and the
        // frame is skipped.
        if (!tabView_) return;
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(tabView_->graphicsEffect()))
            effect->setOpacity(v.toDouble());
    });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        // Removing the effect at the end lets the view paint without it once the fade is done.
        if (tabView_) tabView_->setGraphicsEffect(nullptr);
    });

    subscriptions_.push_back(viewModel_.settingsTab().subscribe([this](const SettingsTab& tab) { setTab(tab); }));
    // A topic change only scrolls the current page, and only while the methodology tab is shown;
    // it does not rebuild.
    subscriptions_.push_back(viewModel_.methodologyTopic().subscribe([this](const auto&) {
        if (tab_ == SettingsTab::methodology) scrollToTopic();
    }));

    // The window is not visible yet, so this first view does not fade.
    rebuild();
    setWindowTitle(QString::fromStdString(title(tab_)));
    DSHintLayerView::install(this);
}

void SettingsView::setTab(SettingsTab tab) {
    // Set even when the tab is unchanged, so the switcher always shows the tab that was asked for.
    switcher_->setSelection(static_cast<int>(tab));
    // Choosing the same tab again neither rebuilds nor scrolls.
    if (tab == tab_) return;
    tab_ = tab;
    setWindowTitle(QString::fromStdString(title(tab_)));
    rebuild();
    // Only a visible window fades; a hidden one gets its new view at full opacity. The effect
    // starts at 0 so the first frame does not show the view fully drawn.
    if (isVisible()) {
        auto* effect = new QGraphicsOpacityEffect(tabView_);
        effect->setOpacity(0);
        tabView_->setGraphicsEffect(effect);
        fade_->stop();
        fade_->start();
    }
    // Returns at once for any tab other than methodology.
    scrollToTopic();
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return; // coming back from minimised is no new appearance
    // Every opening is a fresh window: the model's tab, its view made anew
    // (launch at login and the permission read again), at the top.
    tab_ = viewModel_.settingsTab().get();
    switcher_->setSelection(static_cast<int>(tab_));
    setWindowTitle(QString::fromStdString(title(tab_)));
    rebuild();
    scrollToTopic();
    if (hooks_.appeared) hooks_.appeared();
}

void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    if (hooks_.disappeared) hooks_.disappeared();
}

void SettingsView::rebuild() {
    // Stops a fade still running, so it does not go on over the new view.
    fade_->stop();
    // The old page goes with the old view; a pending scrollToTopic compares against this and drops
    // out.
    methodologyPage_ = nullptr;
    // deleteLater: the link that asked for the switch is still on the stack.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    tabView_ = buildTab();
    scroll_->setWidget(tabView_);
    // Every new view starts at the top.
    scroll_->verticalScrollBar()->setValue(0);
}

QWidget* SettingsView::buildTab() {
    switch (tab_) {
    case SettingsTab::general:
        return new GeneralSettingsTab(
            settings_, viewModel_,
            [this] {
                // To what is sent, whatever topic the model held; the model's tab stays.
                viewModel_.methodologyTopic().set(MethodologyTopic::sent);
                // The topic is set while the general tab is still shown, so the topic subscription
                // does nothing; setTab then builds the page at the sent topic and scrolls to it.
                setTab(SettingsTab::methodology);
            },
            hooks_.general);
    case SettingsTab::notifications: return new NotificationSettingsTab(settings_, hooks_.notifications);
    case SettingsTab::methodology: {
        auto* body = new SettingsTabBody;
        if (hooks_.methodologyPage) {
            // The page opens at the model's topic from the start. A hook that returns null leaves
            // the body empty.
            methodologyPage_ = hooks_.methodologyPage(viewModel_.methodologyTopic().get());
            if (methodologyPage_) body->addItem(methodologyPage_);
        }
        return body;
    }
    }
    // Reached only for a tab value outside the cases above; it gives an empty body.
    return new SettingsTabBody;
}

void SettingsView::scrollToTopic() {
    if (tab_ != SettingsTab::methodology) return;
    const auto topic = viewModel_.methodologyTopic().get();
    // Without a topic or an openTopic hook, there is nothing to open.
    if (!topic || !hooks_.openTopic) return;
    QPointer<QWidget> page(methodologyPage_);
    QTimer::singleShot(0, this, [this, page, topic] {
        // The page may have gone with a switch in between.
        if (page && page == methodologyPage_ && tab_ == SettingsTab::methodology) hooks_.openTopic(page, *topic);
    });
}

} // namespace vantorel
