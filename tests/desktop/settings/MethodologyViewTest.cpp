/*
 * Exercises the methodology page view: a column of disclosure rows, one per topic from
 * MethodologyPage::sections(), plus a separate limits block. The tests check which rows start
 * open, that opening a topic closes any other, that closed rows shrink to their header, how titles
 * wrap and bodies split into paragraphs, and that opening a topic from code scrolls an enclosing
 * scroll area to its row. Because rows slide open and shut, the fixture's settle waits until every
 * disclosure section's progress matches its expanded state before anything is measured.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include "core/settings/MethodologyPage.h"
#include "core/text/Strings.h"
#include "desktop/design/DSDisclosureSectionView.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSLabel.h"
#include "desktop/settings/MethodologyView.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using T = MethodologyTopic;

class MethodologyViewTest : public ::testing::Test {
protected:
    // A QApplication has to exist before any widget is built.
    void SetUp() override { vantorel::testing::ensureApp(); }

    // Until every slide is over (a loaded machine can stretch the frames).
    static void settle() {
        // A section is still moving while its progress is not 1 when expanded or not 0 when
        // collapsed.
        const auto moving = [] {
            for (auto* top : QApplication::topLevelWidgets())
                for (auto* s : top->findChildren<DSDisclosureSectionView*>())
                    if (s->progress() != (s->isExpanded() ? 1 : 0)) return true;
            return false;
        };
        QElapsedTimer timer;
        timer.start();
        // Pumps events for at least 400 ms so slides have begun, then keeps going while anything
        // moves, giving up at 5 s; the last call flushes events posted during the final round.
        while (timer.elapsed() < 400 || (moving() && timer.elapsed() < 5000))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
    }
    // Collects expanded topics in section order, so comparisons with expected lists depend on that
    // order.
    static std::vector<T> openRows(const MethodologyView& view) {
        std::vector<T> open;
        for (const auto& s : MethodologyPage::sections())
            if (view.row(s.topic)->isExpanded()) open.push_back(s.topic);
        return open;
    }
    // The texts of the limits block, in order.
    static QStringList limitTexts(const MethodologyView& view) {
        QStringList texts;
        // Dash labels are skipped, so only real texts are counted.
        for (auto* label : view.limitsBlock()->content()->findChildren<DSLabel*>())
            if (label->text() != QStringLiteral("—")) texts << label->text();
        return texts;
    }
};

} // namespace

TEST_F(MethodologyViewTest, WithoutATopicEveryRowAndTheLimitsStartClosed) {
    MethodologyView view(std::nullopt);
    EXPECT_EQ(view.expanded(), std::nullopt);
    EXPECT_TRUE(openRows(view).empty());
    EXPECT_FALSE(view.isLimitsExpanded());
    EXPECT_EQ(view.findChildren<DSDisclosureSectionView*>(QStringLiteral("methodology-row")).size(), 13);
}

TEST_F(MethodologyViewTest, AtMostOneTopicIsOpenAndClickingTheOpenOneClosesIt) {
    MethodologyView view(T::sent);
    view.resize(420, 2000);
    view.show();
    EXPECT_EQ(openRows(view), std::vector<T>{T::sent});

    struct Step {
        T clicked;
        std::optional<T> expanded;
    };
    // Privacy opens and replaces sent; clicking privacy again closes it and leaves nothing open;
    // short then opens, and video replaces short.
    const Step steps[] = {{T::privacy, T::privacy}, {T::privacy, std::nullopt}, {T::short_, T::short_},
                          {T::video, T::video}};
    for (const auto& s : steps) {
        view.row(s.clicked)->header()->click();
        settle();
        EXPECT_EQ(view.expanded(), s.expanded);
        EXPECT_EQ(openRows(view), s.expanded ? std::vector<T>{*s.expanded} : std::vector<T>{});
        // A closed row leaves no body behind.
        for (const auto& section : MethodologyPage::sections()) {
            auto* row = view.row(section.topic);
            // Measured after settle, once the slide has ended: only the open row is taller than
            // its header.
            EXPECT_EQ(row->height() > row->header()->height(), section.topic == s.expanded)
                << static_cast<int>(section.topic);
        }
    }
}

TEST_F(MethodologyViewTest, TheLimitsListNineTextsOrTenWithoutTheCounters) {
    // measured selects whether the limits end with the ninth limit or with an extra counters text;
    // the default below behaves like true.
    for (bool measured : {true, false}) {
        MethodologyView view(std::nullopt, measured);
        const QStringList texts = limitTexts(view);
        ASSERT_EQ(texts.size(), measured ? 9 : 10);
        EXPECT_EQ(texts.front(), QString::fromStdString(Strings::methodLimit1()));
        EXPECT_EQ(texts.back(), QString::fromStdString(measured ? Strings::methodLimit9()
                                                                : Strings::methodLimitSocCounters()));
        view.limitsBlock()->header()->click();
        EXPECT_TRUE(view.isLimitsExpanded());
        EXPECT_EQ(view.expanded(), std::nullopt) << "the limits are not a topic";
    }
    MethodologyView byDefault(std::nullopt);
    EXPECT_EQ(limitTexts(byDefault).size(), 9);
}

TEST_F(MethodologyViewTest, EveryTopicHasADrawnSymbol) {
    // Each section's icon name, and the chevron, must exist in the glyph set.
    for (const auto& s : MethodologyPage::sections())
        EXPECT_TRUE(DSGlyph::hasSymbol(QString::fromStdString(s.icon))) << s.icon;
    EXPECT_TRUE(DSGlyph::hasSymbol(QStringLiteral("chevron.down")));
}

TEST_F(MethodologyViewTest, ALongTitleWrapsInsteadOfBeingCut) {
    MethodologyView view(std::nullopt);
    view.show();
    auto* row = view.row(T::chip);
    auto* title = row->header()->findChild<DSLabel*>();
    ASSERT_NE(title, nullptr);
    // First 420 wide, then 240; at the narrow width the chip title has to wrap to two lines or
    // more.
    for (int width : {420, 240}) {
        view.resize(width, 2000);
        settle();
        const int lines = static_cast<int>(title->lines(title->width()).size());
        EXPECT_GE(lines, 1);
        // The joined lines, with whitespace collapsed, must equal the whole title, so wrapping
        // loses no words.
        EXPECT_EQ(title->lines(title->width()).join(' ').simplified(),
                  QString::fromStdString(Strings::methodChipTitle()).simplified())
            << width;
        // The row is at least lines times the label's line height, so a wrapped title is not
        // clipped.
        EXPECT_GE(row->height(), lines * title->style().lineHeight) << width;
    }
    EXPECT_GE(title->lines(title->width()).size(), 2) << "the narrow page wraps the title";
}

TEST_F(MethodologyViewTest, OpeningATopicLaterExpandsItAndScrollsItsRowToTheTop) {
    // The view sits in a resizable scroll area 400 tall above a stretch, so opening a lower topic
    // has to move the bar.
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(460, 400);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* view = new MethodologyView(T::short_);
    column->addWidget(view);
    column->addStretch(1);
    area.setWidget(page);
    area.show();
    settle();
    // Short, the topic given at construction, is open and nothing has scrolled yet.
    ASSERT_EQ(area.verticalScrollBar()->value(), 0);

    for (T topic : {T::health, T::watts}) {
        view->openTopic(topic);
        settle();
        EXPECT_EQ(view->expanded(), topic);
        EXPECT_EQ(openRows(*view), std::vector<T>{topic});
        auto* bar = area.verticalScrollBar();
        // The row's y within the page is where the bar should land, unless the page runs out
        // first.
        const int top = view->row(topic)->mapTo(page, QPoint(0, 0)).y();
        // At the top, or as far as the page goes.
        EXPECT_EQ(bar->value(), std::min(top, bar->maximum())) << static_cast<int>(topic);
        EXPECT_GT(bar->value(), 0);
    }

    const int before = area.verticalScrollBar()->value();
    // A topic value outside the listed ones must leave both the open row and the scroll position
    // unchanged.
    view->openTopic(static_cast<T>(99));
    settle();
    EXPECT_EQ(view->expanded(), T::watts) << "a topic without a row changes nothing";
    EXPECT_EQ(area.verticalScrollBar()->value(), before);
}

TEST_F(MethodologyViewTest, ABodyKeepsItsParagraphsApart) {
    MethodologyView view(T::impact);
    const auto paragraphs = [&](T topic) {
        QStringList texts;
        for (auto* label : view.row(topic)->content()->findChildren<DSLabel*>()) texts << label->text();
        return texts;
    };
    const QString impact = QString::fromStdString(Strings::methodImpactBody());
    // A blank line in the body text separates paragraphs, each in its own label: impact gives
    // three, and short gives one.
    EXPECT_EQ(paragraphs(T::impact), impact.split(QStringLiteral("\n\n")));
    EXPECT_EQ(paragraphs(T::impact).size(), 3);
    EXPECT_EQ(paragraphs(T::short_), QStringList{QString::fromStdString(Strings::methodShortBody())});
}
