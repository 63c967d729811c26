/*
 * Tests the application list and its parts. DSAppListView asks a factory for each row and lays the
 * rows out with end insets. It tracks which row is hovered and lights only rows with an action,
 * and its corners follow the nearest DSListJoinEnvironment above it. DSAppRowView chooses between
 * values and an action title, dims its content and picks its chevron. The list head, caption and
 * DSLabel line cache are checked alongside. A shared AppIconCache with inline executors is
 * installed for each test, so icons resolve during the call that asks for them.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <memory>

#include "core/support/Executor.h"
#include "core/design/DSText.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSListJoinEnvironment.h"
#include "desktop/design/DSSectionCaps.h"
#include "desktop/design/DSValue.h"
#include "desktop/platform/AppIconCache.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

class AppList : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // Inline executors run the read and its answer inside icon(), so no test has to drain
        // anything.
        cache_ = std::make_unique<AppIconCache>(inline_, inline_);
        AppIconCache::setShared(cache_.get());
    }
    // Clears the shared pointer before the fixture destroys the cache, so no later code reaches a
    // freed cache through it.
    void TearDown() override { AppIconCache::setShared(nullptr); }

    // Rows 1 and 3 lead somewhere; each tap is counted per row.
    DSAppListView* list(int count, QWidget* parent = nullptr) {
        // The factory is called once per index. Odd indices get an action that appends the index
        // to taps_, so rows 1 and 3 lead in a list of five.
        auto* view = new DSAppListView(
            count,
            [this](int i) {
                DSAppRow row{.icon = DSAppIcon::bundle(std::nullopt), .title = "App " + std::to_string(i), .value = "1.5",
                             .unit = "W"};
                std::function<void()> action;
                if (i % 2 == 1) action = [this, i] { taps_.push_back(i); };
                return new DSAppRowView(row, action);
            },
            std::nullopt, false, parent);
        // Sizes the list to its own height at 300 px and activates the layout at once, so row
        // geometry exists before a test reads it.
        view->resize(300, view->sizeHint().height());
        view->layout()->activate();
        return view;
    }

    // Sends a bare event of the given type, which is all Enter and Leave need here.
    static void send(QWidget* w, QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(w, &event);
    }
    // A press followed by a release at a widget-local point, with the global position derived from
    // it.
    static void click(QWidget* w, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }

    InlineExecutor inline_;
    std::unique_ptr<AppIconCache> cache_;
    // Keeps the row index of each tap in order, so a test can tell which rows fired and how often.
    std::vector<int> taps_;
};

} // namespace

TEST_F(AppList, EmptyListTakesNoSpaceAndDrawsNothing) {
    std::unique_ptr<DSAppListView> view(list(0));
    EXPECT_EQ(view->count(), 0);
    // A list of zero rows asks for no height at all.
    EXPECT_EQ(view->sizeHint().height(), 0);
    view->resize(300, 20);
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Renders with the children and samples every seventh pixel along row 10; all of them must be
    // transparent.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int x = 0; x < image.width(); x += 7) EXPECT_EQ(image.pixelColor(x, 10).alpha(), 0);
}

TEST_F(AppList, EndRowsCarryTheInsetsAndRowsKeepTheirIdentity) {
    std::unique_ptr<DSAppListView> one(list(1));
    one->resize(300, one->sizeHint().height());
    one->layout()->activate();
    // The single row is 36 high and the list is 42, so the 6 px of insets belong to the list.
    // rowArea(0) spans all 42.
    EXPECT_EQ(one->height(), 36 + 6);
    EXPECT_EQ(one->rowArea(0), QRectF(0, 0, 300, 42)) << "the only row's light covers both insets";

    // One name is given for three rows: row 0 takes "mail", and rows without a name are called "#"
    // plus their index.
    auto* view = new DSAppListView(
        3, [](int i) { return new DSAppRowView({.title = "Row " + std::to_string(i)}); },
        std::vector<std::string>{"mail"});
    std::unique_ptr<DSAppListView> owner(view);
    view->resize(300, view->sizeHint().height());
    view->layout()->activate();
    EXPECT_EQ(view->rowAt(0)->objectName(), "mail");
    EXPECT_EQ(view->rowAt(2)->objectName(), "#2");
    // The first row starts at the top, a middle row is exactly 36, and the last row reaches the
    // list's bottom, so the end rows carry the insets.
    EXPECT_EQ(view->rowArea(0).top(), 0);
    EXPECT_EQ(view->rowArea(1).height(), 36);
    EXPECT_EQ(view->rowArea(2).bottom(), view->height());
}

TEST_F(AppList, OnlyRowsThatLeadLightUpAndTheNextRowKeepsItsLight) {
    std::unique_ptr<DSAppListView> view(list(5));
    // rowLeads follows the factory: index 2 has no action and index 3 has one.
    EXPECT_FALSE(view->rowLeads(2));
    EXPECT_TRUE(view->rowLeads(3));
    auto* row2 = qobject_cast<DSAppRowView*>(view->rowAt(2));
    auto* row3 = qobject_cast<DSAppRowView*>(view->rowAt(3));

    send(row2, QEvent::Enter);
    // The list still records row 2 as hovered, but isLit is false because that row does not lead.
    EXPECT_EQ(view->hovered(), 2);
    EXPECT_FALSE(row2->isHovered()) << "a row without an action never counts as hovered";
    EXPECT_FALSE(DSAppList::isLit(view->hovered(), 2, view->rowLeads(2)));

    // The next row's entry arrives before the last one's exit.
    send(row3, QEvent::Enter);
    send(row2, QEvent::Leave);
    // Row 2's late Leave must not clear the hover that row 3 has already taken.
    EXPECT_EQ(view->hovered(), 3);
    EXPECT_TRUE(row3->isHovered());
    send(row3, QEvent::Leave);
    // The last Leave with no new Enter clears the hover.
    EXPECT_EQ(view->hovered(), std::nullopt);
}

TEST_F(AppList, TheWholeRowIsTheButtonOnlyWithAnAction) {
    std::unique_ptr<DSAppListView> view(list(4));
    auto* leading = view->rowAt(1);
    auto* plain = view->rowAt(2);
    // A row with an action shows the pointing hand, while a row without one takes no focus.
    EXPECT_EQ(leading->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus);
    // The empty middle of the row counts as much as its title.
    click(leading, QPoint(leading->width() / 2, leading->height() / 2));
    click(plain, QPoint(plain->width() / 2, plain->height() / 2));
    // Only row 1 is recorded, because clicking row 2 does nothing.
    EXPECT_EQ(taps_, std::vector<int>{1});
}

TEST_F(AppList, JoinComesFromTheEnclosingContainer) {
    QWidget container;
    auto* column = new QVBoxLayout(&container);
    auto* inner = new QWidget(&container);
    column->addWidget(inner);
    // The list sits two levels below the container, so the join must be found by walking up the
    // parents.
    auto* view = list(2, inner);
    view->resize(300, view->sizeHint().height());
    const double h = view->height();
    // With no join set, the bottom-left corner point lies outside the rounded shape.
    EXPECT_EQ(view->model().join, DSListJoin::none);
    EXPECT_FALSE(view->shape().contains(QPointF(0.5, h - 0.5)));

    // Setting the join on the outer container reaches the list through inner.
    DSListJoinEnvironment::set(&container, DSListJoin::below);
    EXPECT_EQ(view->model().join, DSListJoin::below);
    EXPECT_TRUE(view->shape().contains(QPointF(0.5, h - 0.5))) << "bottom corners square";
    EXPECT_FALSE(view->shape().contains(QPointF(0.5, 0.5))) << "top corners stay round";

    // The nearer container wins.
    DSListJoinEnvironment::set(inner, DSListJoin::above);
    // Inner's "above" overrides the container's "below": now the top corners are square and the
    // bottom ones round.
    EXPECT_TRUE(view->shape().contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(view->shape().contains(QPointF(0.5, h - 0.5)));
}

TEST_F(AppList, RowShowsActionTitleInPlaceOfValuesAndDimsOnlyItsContent) {
    // An actionTitle takes the place of both value views; neither of them is created.
    DSAppRowView both({.title = "Mail", .value = "2.5", .secondaryValue = "12", .unit = "W", .actionTitle = "Show"});
    EXPECT_NE(both.actionLabel(), nullptr);
    EXPECT_EQ(both.valueView(), nullptr);
    EXPECT_EQ(both.secondaryValueView(), nullptr);

    // The secondary value is always muted, and it carries its own unit.
    DSAppRowView values({.title = "Mail", .value = "2.5", .secondaryValue = "12", .unit = "W", .secondaryUnit = "min",
                         .isDimmed = true},
                        [] {});
    ASSERT_NE(values.valueView(), nullptr);
    EXPECT_EQ(values.secondaryValueView()->config().role, DSValueRole::muted);
    EXPECT_EQ(values.secondaryValueView()->config().unit, QString("min"));
    // Dimmed: the icon fades, the texts step down to the tertiary ink, which
    // still reads, instead of fading with it.
    auto* icon = values.content()->findChild<DSAppIconView*>();
    // The icon is looked up by type inside the row's content.
    ASSERT_NE(icon, nullptr);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(icon->graphicsEffect());
    ASSERT_NE(dim, nullptr);
    // The dim is 0.45 opacity on the icon alone. The texts change tone instead, and neither the
    // content nor the row gets an effect.
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.45);
    EXPECT_EQ(values.titleLabel()->tone(), DSColor::textTertiary);
    EXPECT_EQ(values.valueView()->config().role, DSValueRole::muted);
    EXPECT_EQ(values.content()->graphicsEffect(), nullptr);
    EXPECT_EQ(values.graphicsEffect(), nullptr) << "the chevron is not dimmed";
    // A tint changes only the value's colour; the title stays primary and the value keeps the
    // answer role.
    DSAppRowView lit({.title = "Mail", .value = "2.5", .unit = "W", .valueTint = DSColor::attention});
    EXPECT_EQ(lit.titleLabel()->tone(), DSColor::textPrimary);
    EXPECT_EQ(lit.valueView()->config().role, DSValueRole::answer);
    EXPECT_EQ(lit.valueView()->config().tint, DSColor::attention);
    // A row with an action gets the right chevron. A collapsed disclosure points down but does not
    // lead without an action, and a non-interactive row has no chevron.
    EXPECT_EQ(values.chevron(), QString("chevron.right"));

    DSAppRowView disclosed({.title = "Group", .disclosure = DSAppRow::Disclosure::collapsed});
    EXPECT_EQ(disclosed.chevron(), QString("chevron.down"));
    EXPECT_FALSE(disclosed.leads());
    DSAppRowView inert({.title = "Group", .isInteractive = false, .disclosure = DSAppRow::Disclosure::expanded});
    EXPECT_EQ(inert.chevron(), std::nullopt);
}

TEST_F(AppList, OutsideNamesElideOnOneLineAndAreNeverMarkup) {
    // The name holds markup and an ampersand, so the test can show that it is taken as plain text.
    const std::string name = "<b>Bold</b> & an application with a remarkably long name that goes on";
    DSAppRowView row({.title = name, .value = "12.5", .unit = "W", .note = "closed"}, [] {});
    row.resize(240, row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    // At 240 px the row stays 36 high, and its title is one line cut with an ellipsis, U+2026.
    EXPECT_EQ(row.height(), 36);
    const auto lines = row.titleLabel()->lines(row.titleLabel()->width());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
    EXPECT_EQ(row.titleLabel()->text(), QString::fromStdString(name));
    // The label keeps the raw text, and the tooltip carries it escaped so that it is shown as
    // written.
    EXPECT_TRUE(row.titleLabel()->toolTip().contains("&lt;b&gt;Bold&lt;/b&gt; &amp; an application"));
    // Title, note and values stay inside the row, clear of the chevron.
    const int right = row.width() - 28;
    // 28 px are kept on the right for the chevron; the title ends before the note begins.
    EXPECT_LE(row.titleLabel()->geometry().right(), row.noteLabel()->geometry().left());
    EXPECT_EQ(row.noteLabel()->width(), row.noteLabel()->sizeHint().width()) << "the note is never cut";
    EXPECT_LE(row.valueView()->mapTo(&row, QPoint(row.valueView()->width(), 0)).x(), right);
}

TEST_F(AppList, HeadsCarryInfoAccessoryAndTheCaptionGutter) {
    // The caption list is the text followed by two flags.
    auto* caption = new DSListHeadCaptionView({"W · min", true, true});
    DSListHeadView head("Apps", QString("Why"), {}, caption);
    EXPECT_EQ(head.title()->text(), "Apps");
    EXPECT_EQ(head.title()->tone(), DSColor::textSecondary);
    ASSERT_NE(head.infoDot(), nullptr);
    EXPECT_EQ(head.infoDot()->text(), "Why");
    // With both flags on, the caption keeps a 29 px right gutter; turning the first flag off makes
    // that 0.
    EXPECT_EQ(caption->layout()->contentsMargins().right(), 29);
    EXPECT_EQ(caption->label()->style().weight, DSFontWeight::regular);
    EXPECT_EQ(caption->label()->tone(), DSColor::textTertiary);
    EXPECT_EQ(DSListHeadCaptionView({"W", false, true}).layout()->contentsMargins().right(), 0);
    DSListHeadView bare("Apps");
    EXPECT_EQ(bare.infoDot(), nullptr);
    // A bare head has no info dot and a 1 px bottom margin.
    EXPECT_EQ(bare.layout()->contentsMargins().bottom(), 1);
}

TEST_F(AppList, LabelLinesFollowEveryChangeAtTheSameWidth) {
    // Lines are kept per width; each change that alters them must drop them.
    DSLabel label("Mail", DSText::callout, DSColor::textPrimary);
    // Each following step queries the same width of 200 or 120, so a stale cache would return the
    // old lines.
    EXPECT_EQ(label.lines(200), QStringList{"Mail"});
    label.setText("Calendar and contacts");
    EXPECT_EQ(label.lines(200), QStringList{"Calendar and contacts"});
    label.setUpperCase(true);
    EXPECT_EQ(label.lines(200), QStringList{"CALENDAR AND CONTACTS"});
    label.setUpperCase(false);
    label.setText("A long text that wraps onto more than one line at this width");
    const auto wrapped = label.lines(120);
    EXPECT_GT(wrapped.size(), 1);
    label.setMaximumLines(1);
    const auto cut = label.lines(120);
    ASSERT_EQ(cut.size(), 1);
    label.setStyle(DSText::footnote);
    // The smaller style fits more characters in the single cut line.
    EXPECT_GT(label.lines(120)[0].size(), cut[0].size()) << "the smaller style keeps more of the text";
    // A limit of 0 lifts the line limit, so the text wraps again.
    label.setMaximumLines(0);
    EXPECT_GT(label.lines(120).size(), 1);
}

TEST_F(AppList, LightOfAnEndRowKeepsToTheRoundedCorners) {
    std::unique_ptr<DSAppListView> view(list(2));
    // Renders the list with its children into a transparent image of the list's size.
    const auto render = [&] {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage before = render();
    send(view->rowAt(1), QEvent::Enter);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Events are processed for 200 ms first, so the light has time to come up before this render.
    const QImage lit = render();
    const int bottom = view->height() - 1;
    // The bottom-left pixel stays transparent because the light is clipped to the rounded corner,
    // while the middle of the bottom edge brightens.
    EXPECT_EQ(lit.pixelColor(0, bottom).alpha(), 0) << "the corner stays outside";
    EXPECT_GT(lit.pixelColor(150, bottom).alpha(), before.pixelColor(150, bottom).alpha())
        << "the light reaches the bottom edge";
    EXPECT_GT(lit.pixelColor(150, view->height() - 20).alpha(), before.pixelColor(150, view->height() - 20).alpha());
    // Row 0, at y 10, is compared with the unlit render and must be unchanged.
    EXPECT_EQ(lit.pixelColor(150, 10), before.pixelColor(150, 10)) << "the first row stays unlit";
}

TEST_F(AppList, OnlyARowWithAnActionIsAButtonToAssistiveTools) {
    int taps = 0;
    DSAppRowView leading({.title = "Mail"}, [&] { ++taps; });
    DSAppRowView plain({.title = "Mail"});
    // These are the interfaces Qt's accessibility layer exposes for the two rows.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&leading);
    QAccessibleInterface* widget = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_NE(widget->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), "Mail");
    ASSERT_NE(button->actionInterface(), nullptr);
    // The press action must run the row's action exactly once, just as a click does.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 1);
}
