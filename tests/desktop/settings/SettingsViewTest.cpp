/*
 * Tests SettingsView on the model from SettingsFixture, with hooks that count appearances and, by
 * default, build a 2000-pixel-high methodology label and record each topic they are asked to open.
 * The tests check that showing always starts at the top of the General tab, that the window stays
 * 460 by 460 with its switcher outside the scroll area, and that a topic is opened only once its
 * page exists and only when it changes. They also check that tab choices made in the view never
 * write the model's tab and that each tab widget is rebuilt on every switch.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "SettingsTestSupport.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/settings/GeneralSettingsTab.h"
#include "desktop/settings/NotificationSettingsTab.h"
#include "desktop/settings/SettingsView.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// A settings window whose methodology page is a tall stand-in that records
// what it was made with and which topics it was asked to open.
struct WindowFixture : SettingsFixture {
    // One entry per page built, holding the topic it was built with, so the tests can see both how
    // many pages were made and for which topic.
    std::vector<std::optional<MethodologyTopic>> pagesMade;
    std::vector<MethodologyTopic> opened;
    int appeared = 0, disappeared = 0;
    std::unique_ptr<SettingsView> view;

    explicit WindowFixture(bool withPage = true) {
        SettingsView::Hooks hooks;
        hooks.appeared = [this] { ++appeared; };
        hooks.disappeared = [this] { ++disappeared; };
        if (withPage) {
            hooks.methodologyPage = [this](std::optional<MethodologyTopic> topic) {
                pagesMade.push_back(topic);
                auto* page = new QLabel("methodology");
                // Taller than the 460-pixel window, so the scroll area must get a scroll range.
                page->setMinimumHeight(2000);
                return page;
            };
            hooks.openTopic = [this](QWidget* page, MethodologyTopic topic) {
                // The hook must receive the page the view currently holds, not an earlier one.
                EXPECT_EQ(page, view->methodologyPage());
                opened.push_back(topic);
            };
        }
        // Built after the hooks are set; the openTopic hook reads view, so it may only run once
        // this assignment is done.
        view = std::make_unique<SettingsView>(viewModel(), settings(), hooks);
    }
    void show() {
        view->show();
        spin();
    }
};

TEST(SettingsViewTest, OpeningShowsTheModelsTabAtTheTopWhateverWasChosenBefore) {
    WindowFixture f;
    f.show();
    EXPECT_EQ(f.view->tab(), SettingsTab::general);
    EXPECT_NE(qobject_cast<GeneralSettingsTab*>(f.view->tabView()), nullptr);
    EXPECT_EQ(f.appeared, 1);

    // The user's choice changes the shown tab only.
    f.view->switcher()->setSelection(static_cast<int>(SettingsTab::methodology));
    // Both the switcher and the view are moved, yet the check below shows the model's tab stays
    // general.
    f.view->setTab(SettingsTab::methodology);
    spin();
    EXPECT_EQ(f.viewModel().settingsTab().get(), SettingsTab::general);
    // The title names the shown tab, so Measurements belongs to the methodology tab.
    EXPECT_EQ(f.view->windowTitle(), "Measurements");
    f.view->scrollArea()->verticalScrollBar()->setValue(300);

    f.view->hide();
    EXPECT_EQ(f.disappeared, 1);
    f.show();
    EXPECT_EQ(f.view->tab(), SettingsTab::general);
    EXPECT_EQ(f.view->windowTitle(), "General");
    EXPECT_EQ(f.view->switcher()->selection().toInt(), static_cast<int>(SettingsTab::general));
    // The 300-pixel scroll set before hiding is reset on the next showing.
    EXPECT_EQ(f.view->scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(f.appeared, 2);
}

TEST(SettingsViewTest, KeepsItsSizeOnEveryTabAndTheSwitcherStaysOutOfTheScroll) {
    WindowFixture f;
    f.show();
    for (const auto tab : allSettingsTabs) {
        f.viewModel().settingsTab().set(tab);
        spin();
        EXPECT_EQ(f.view->tab(), tab);
        // rawValue(tab) is streamed so a failure names the tab that changed the size.
        EXPECT_EQ(f.view->size(), QSize(460, 460)) << rawValue(tab);
        EXPECT_FALSE(f.view->scrollArea()->isAncestorOf(f.view->switcher()));
        // The switcher ends at or above the scroll area's top, so it never scrolls away with the
        // content.
        EXPECT_LE(f.view->switcher()->geometry().bottom(), f.view->scrollArea()->geometry().top());
    }
    // The tall page scrolls inside the window.
    EXPECT_GT(f.view->scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST(SettingsViewTest, ARequestedTopicOpensOnceThePageIsBuilt) {
    WindowFixture f;
    f.viewModel().methodologyTopic().set(MethodologyTopic::health);
    f.viewModel().settingsTab().set(SettingsTab::methodology);
    // No spin yet, so any work the view deferred has not run.
    f.view->show();
    // Deferred: nothing is opened before the page has had its turn.
    EXPECT_TRUE(f.opened.empty());
    spin();
    EXPECT_EQ(f.view->tab(), SettingsTab::methodology);
    EXPECT_EQ(f.pagesMade.back(), MethodologyTopic::health);
    EXPECT_EQ(f.opened, (std::vector<MethodologyTopic>{MethodologyTopic::health}));

    // Same tab, new topic: only a scroll, the page stays.
    QWidget* page = f.view->methodologyPage();
    f.viewModel().methodologyTopic().set(MethodologyTopic::video);
    spin();
    EXPECT_EQ(f.view->methodologyPage(), page);
    EXPECT_EQ(f.opened.back(), MethodologyTopic::video);
    // Asking for what is already there changes nothing.
    const auto count = f.opened.size();
    f.viewModel().methodologyTopic().set(MethodologyTopic::video);
    f.viewModel().settingsTab().set(SettingsTab::methodology);
    spin();
    EXPECT_EQ(f.opened.size(), count);
}

TEST(SettingsViewTest, ATopicSetOnAnotherTabWaitsForTheSwitch) {
    WindowFixture f;
    f.show();
    f.viewModel().methodologyTopic().set(MethodologyTopic::delay);
    spin();
    EXPECT_TRUE(f.opened.empty());
    // No page is built while another tab is shown; the page is built only on the switch.
    EXPECT_TRUE(f.pagesMade.empty());
    f.view->setTab(SettingsTab::methodology);
    spin();
    EXPECT_EQ(f.pagesMade, (std::vector<std::optional<MethodologyTopic>>{MethodologyTopic::delay}));
    EXPECT_EQ(f.opened, (std::vector<MethodologyTopic>{MethodologyTopic::delay}));
}

TEST(SettingsViewTest, WhatIsSentLeadsToItsTopicEvenWhenTheModelHeldItAlready) {
    // With alreadySent true the model holds sent before the click, so writing it again may not
    // count as a change; the link must still lead to the topic.
    for (const bool alreadySent : {false, true}) {
        SCOPED_TRACE(alreadySent);
        WindowFixture f;
        if (alreadySent) f.viewModel().methodologyTopic().set(MethodologyTopic::sent);
        f.show();
        auto* general = qobject_cast<GeneralSettingsTab*>(f.view->tabView());
        ASSERT_NE(general, nullptr);
        general->privacyTextLink()->click();
        spin();
        EXPECT_EQ(f.view->tab(), SettingsTab::methodology);
        EXPECT_EQ(f.viewModel().methodologyTopic().get(), MethodologyTopic::sent);
        EXPECT_EQ(f.viewModel().settingsTab().get(), SettingsTab::general) << "the model's tab is not touched";
        EXPECT_EQ(f.opened, (std::vector<MethodologyTopic>{MethodologyTopic::sent}));
    }
}

TEST(SettingsViewTest, EachTabIsMadeAnewWhenShown) {
    WindowFixture f;
    f.show();
    // QPointer turns null once the widget is deleted, which spin lets happen.
    QPointer<QWidget> first = f.view->tabView();
    f.view->setTab(SettingsTab::notifications);
    spin();
    EXPECT_TRUE(first.isNull()) << "the General tab went with the switch";
    EXPECT_NE(qobject_cast<NotificationSettingsTab*>(f.view->tabView()), nullptr);
    f.view->setTab(SettingsTab::general);
    spin();
    EXPECT_NE(qobject_cast<GeneralSettingsTab*>(f.view->tabView()), nullptr);
}

TEST(SettingsViewTest, WithoutAPageTheMeasurementsTabIsEmpty) {
    // Passing false leaves both page hooks unset.
    WindowFixture f(false);
    f.viewModel().methodologyTopic().set(MethodologyTopic::sum);
    f.viewModel().settingsTab().set(SettingsTab::methodology);
    f.show();
    EXPECT_EQ(f.view->tab(), SettingsTab::methodology);
    EXPECT_EQ(f.view->methodologyPage(), nullptr);
    // Even with no page the tab still has a widget.
    ASSERT_NE(f.view->tabView(), nullptr);
}

} // namespace
} // namespace vantorel
