/*
 * Checks the card and row views. DSRecCardView must space its label, title row, sub line, actions
 * and footer, wrap its title, and place its info dot and icon. DSWindowRowView must align values,
 * react to hover and clicks only when it has an action, and elide titles; DSWindowListView must
 * put separators between rows. DSPowerBarView and DSPowerGroupView must rebuild from new data and
 * open their content. Each view is shown off screen and resized before any geometry is read,
 * events are sent straight to the widget, and animations are jumped to their end instead of being
 * waited on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QPushButton>

#include <cmath>

#include "core/design/DSRecCard.h"
#include "core/design/DSText.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSMetricValue.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/design/DSTypography.h"
#include "desktop/design/DSValue.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSDisclosureGroupView.h"
#include "desktop/design/DSListHeadCaptionView.h"
#include "desktop/design/DSListHeadView.h"
#include "desktop/design/DSPowerBarView.h"
#include "desktop/design/DSPowerGroupView.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "support/QtTestApp.h"
#include "support/ToolTipText.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;
using vantorel::testing::renderedToolTip;

class CardsAndRows : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

void click(QWidget& w, QPointF at) {
    // Press then release at the same point, with the left button held on press and no buttons on
    // release; sendEvent delivers both synchronously, so the handlers have run before the call
    // returns.
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QApplication::sendEvent(&w, &release);
}

// Lays a card out at a width as a layout would, shown off screen so its
// children are placed at once.
void lay(QWidget& w, int width) {
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    // The height comes from heightForWidth, so a wrapping title gets the lines it needs at this
    // width.
    w.resize(width, w.heightForWidth(width));
}

// Maps the child's origin into card coordinates, so geometry can be compared across nesting
// levels.
QRect inCard(const QWidget* child, const QWidget* card) { return QRect(child->mapTo(card, QPoint(0, 0)), child->size()); }

} // namespace

TEST_F(CardsAndRows, RecCardSpacesItsRowsByWhatItHas) {
    // The caps label's line box rounded up: the height the label takes above the title row.
    const int label = static_cast<int>(std::ceil(DSTypography::lineBox(DSText::sectionCaps)));
    struct Row {
        bool sub, actions, footer;
    };
    // Four combinations: nothing extra, a sub line only, actions only, and everything; the footer
    // only appears together with the other two.
    for (const Row r : {Row{false, false, false}, Row{true, false, false}, Row{false, true, false},
                        Row{true, true, true}}) {
        DSRecCard card{.label = "Recommendation", .title = "Quit Editor"};
        if (r.sub) card.sub = "It drew 4.2 W over the last hour";
        DSRecCardView::Parts parts{.value = DSMetricValue::make("4.2", QString("W"))};
        if (r.actions) parts.actions = {new QPushButton("Quit"), new QPushButton("Not now")};
        if (r.footer) parts.footer = new DSLabel("footer", DSText::footnote, DSColor::textTertiary);
        DSRecCardView view(card, parts);
        lay(view, 320);
        const QRect row = view.titleRow()->geometry();
        // 11 at the top, then the label, then 6 down to the title row.
        EXPECT_EQ(row.top(), 11 + label + 6);
        // bottom tracks the y just under the last placed part. Each present part must sit a fixed
        // gap below it: 5 for the sub line, 9 for actions, 6 plus a footnote line for the footer,
        // then 11 to the card's bottom. With no extras the height is the title row's bottom + 1 +
        // 11.
        int bottom = row.bottom() + 1;
        if (r.sub) {
            ASSERT_NE(view.subLine(), nullptr);
            EXPECT_EQ(view.subLine()->geometry().top(), bottom + 5);
            bottom = view.subLine()->geometry().bottom() + 1;
        } else {
            EXPECT_EQ(view.subLine(), nullptr);
        }
        if (r.actions) {
            ASSERT_NE(view.actionsRow(), nullptr);
            EXPECT_EQ(view.actionsRow()->geometry().top(), bottom + 9) << "actions 9 points under what comes before";
            const auto buttons = view.actionsRow()->findChildren<QPushButton*>();
            ASSERT_EQ(buttons.size(), 2);
            // The second button starts 9 after the first one's right edge.
            EXPECT_EQ(buttons[1]->x(), buttons[0]->geometry().right() + 1 + 9);
            bottom = view.actionsRow()->geometry().bottom() + 1;
        }
        if (r.footer) bottom += 6 + static_cast<int>(std::ceil(DSTypography::lineBox(DSText::footnote)));
        EXPECT_EQ(view.height(), bottom + 11) << r.sub << r.actions << r.footer;
    }
}

TEST_F(CardsAndRows, RecCardTitleWrapsToTwoLinesAndTheFigureNeverShrinks) {
    // Too long for two lines at 280, so the second line must end in an ellipsis (U+2026).
    const QString title = "Quit Some Application With A Really Very Long Name to gain about forty minutes on this "
                          "charge before the battery runs out completely";
    auto* figure = DSMetricValue::make("1,234.5", QString("W"));
    DSRecCardView view({.label = "Heavy", .title = title.toStdString()}, {.value = figure});
    lay(view, 280);
    const QStringList lines = view.titleLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_EQ(view.titleText()->toolTip(), title) << "hovering shows the whole title";
    // The figure keeps its hint width while the title gives up space.
    EXPECT_EQ(figure->width(), figure->sizeHint().width());
    // The figure's right edge sits 12 from the card's: 280 − 12 = 268.
    EXPECT_EQ(inCard(figure, &view).right() + 1, 280 - 12) << "at the trailing end";
    // At least 16 points are kept between the title's right edge and the figure.
    EXPECT_LE(inCard(view.titleText(), &view).right(), inCard(figure, &view).left() - 16) << "the title gives way";

    // A short title stays on one line, which makes this card shorter than the two-line one.
    DSRecCardView shortTitle({.label = "Heavy", .title = "Quit Editor"}, {.value = DSMetricValue::make("4", QString("W"))});
    lay(shortTitle, 280);
    EXPECT_EQ(shortTitle.titleLines(), QStringList{"Quit Editor"});
    EXPECT_LT(shortTitle.height(), view.height());
}

TEST_F(CardsAndRows, RecCardInfoDotSitsOnTheTitlesCapitalsAndTaps) {
    int taps = 0;
    // titleInfo makes the card create an info dot whose text is that string, and icon makes it
    // create a glyph; the last constructor argument is the tap callback.
    DSRecCardView view({.label = "Charging",
                        .title = "Keep the charge at 80%",
                        .icon = DSAppIcon::symbol("bolt.fill"),
                        .titleInfo = "Why 80%"},
                       {.value = DSMetricValue::make("80", QString("%"))}, [&] { ++taps; });
    ASSERT_NE(view.icon(), nullptr);
    QWidget* icon = view.icon();
    lay(view, 320);
    ASSERT_NE(view.infoDot(), nullptr);
    EXPECT_EQ(view.infoDot()->text(), "Why 80%");
    const QRect text = inCard(view.titleText(), &view);
    const QRect dot = inCard(view.infoDot(), &view);
    const QRect glyph = inCard(icon, &view);
    // The title's baseline is the title label's top plus the baseline offset of the semibold body
    // style.
    const double titleStyleBaseline = DSTypography::baselineOffset(DSText::body.withWeight(DSFontWeight::semibold));
    const double baseline = text.top() + titleStyleBaseline;
    // cap is the capital height: baseline offset minus cap inset. The dot's centre must sit half
    // of it above the baseline; the 0.5 makes up for QRect::center rounding towards the top on an
    // even-sized box.
    const double cap = DSTypography::baselineOffset(DSText::body) - DSTypography::capInset(DSText::body);
    EXPECT_NEAR(dot.center().y() + 0.5, baseline - cap / 2, 1.0) << "centred on the capitals";
    // 0.82 of the 16-point icon, about 13.1 points, lies above the baseline.
    EXPECT_NEAR(glyph.top() + 0.82 * 16, baseline, 1.0) << "the icon's lowest 18 % below the baseline";
    EXPECT_EQ(glyph.size(), QSize(16, 16));
    // The dot starts 6 after the title's right edge.
    EXPECT_EQ(dot.left(), text.right() + 1 + 6);
    click(*view.infoDot(), QPointF(3, 3));
    EXPECT_EQ(taps, 1);

    // Without icon or titleInfo neither child is created.
    DSRecCardView plain({.label = "Charging", .title = "Keep the charge at 80%"}, {});
    EXPECT_EQ(plain.infoDot(), nullptr);
    EXPECT_EQ(plain.icon(), nullptr);
}

TEST_F(CardsAndRows, MetricValueIsTheAnswerInTheMetricRowStyle) {
    // config builds the value's settings without a widget; here it gets no unit and no tint.
    const auto bare = DSMetricValue::config("42", std::nullopt);
    EXPECT_EQ(bare.style, DSText::metricRow);
    EXPECT_EQ(bare.role, DSValueRole::answer);
    EXPECT_FALSE(bare.countsDown);
    EXPECT_FALSE(bare.tint.has_value()) << "no tone: the answer role's colour";
    // Without a tint the number takes the answer role's tone, textPrimary.
    EXPECT_EQ(DSValueRoles::numberTone(bare.role), DSColor::textPrimary);
    const auto toned = DSMetricValue::config("1.5", QString("W"), DSColor::gain);
    EXPECT_EQ(toned.tint, DSColor::gain);
    EXPECT_EQ(toned.unit, QString("W"));
}

namespace {
void hover(QWidget& w, bool on) {
    if (on) {
        // Enter carries a point at 2,2 inside the widget; Leave has no position.
        QEnterEvent enter(QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)), w.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&w, &leave);
    }
}

void finish(QVariantAnimation* motion) {
    // Jumping to the end applies the final value at once; an animation that is not running is left
    // alone.
    if (motion->state() == QAbstractAnimation::Running) motion->setCurrentTime(motion->duration());
}

void layRow(QWidget& w, int width) {
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    // Rows take their hint height, not heightForWidth.
    w.resize(width, w.sizeHint().height());
}
} // namespace

TEST_F(CardsAndRows, WindowRowKeepsValuesAlignedWhateverItsChevron) {
    using C = DSWindowRow::Chevron;
    struct Row {
        bool action;
        std::optional<DSAppRow::Disclosure> disclosure;
        bool reserves;
        C chevron;
        double opacity;
        int valueRight;
    };
    // A 300-point row: the value ends 12 points in, or 29 with the column.
    const Row rows[] = {
        {false, std::nullopt, false, C::none, 0, 288},
        {false, std::nullopt, true, C::blank, 0, 271},
        {true, std::nullopt, true, C::next, 1, 271},
        {false, DSAppRow::Disclosure::collapsed, true, C::down, 1, 271},
        {false, DSAppRow::Disclosure::expanded, true, C::up, 1, 271},
    };
    for (const auto& r : rows) {
        DSWindowRow data{.title = "Editor", .value = "42", .unit = "%", .reservesChevron = r.reserves,
                         .disclosure = r.disclosure};
        // An empty std::function means the row has no action.
        DSWindowRowView view(data, r.action ? std::function<void()>([] {}) : std::function<void()>());
        layRow(view, 300);
        EXPECT_EQ(view.chevron(), r.chevron);
        EXPECT_EQ(view.chevronOpacity(), r.opacity);
        const QRect value(view.value()->mapTo(&view, QPoint(0, 0)), view.value()->size());
        EXPECT_EQ(value.right() + 1, r.valueRight) << int(r.chevron);
        // Every variant is at least 49 high.
        EXPECT_GE(view.height(), 49);
    }
}

TEST_F(CardsAndRows, OnlyARowWithAnActionHighlightsAndTakesClicksAnywhere) {
    int opened = 0;
    DSWindowRowView active({.title = "Editor", .value = "4.2", .unit = "W"}, [&] { ++opened; });
    DSWindowRowView still({.title = "Editor", .value = "4.2", .unit = "W"});
    for (auto* v : {&active, &still}) layRow(*v, 300);

    // A row without an action ignores hover: it reports no hover state, its fill stays 0, and the
    // click has no callback to reach.
    hover(still, true);
    EXPECT_FALSE(still.isHovered());
    EXPECT_EQ(still.hoverFill(), 0);
    click(still, QPointF(150, 20));
    EXPECT_EQ(still.focusPolicy(), Qt::NoFocus) << "not a button";

    hover(active, true);
    EXPECT_TRUE(active.isHovered());
    // The hover fill animates over 120 ms; finishing it must bring the fill to 1.
    EXPECT_EQ(active.hoverMotion()->duration(), 120) << "the micro motion";
    finish(active.hoverMotion());
    EXPECT_EQ(active.hoverFill(), 1);
    // The empty space between title and value, the title itself, the edge.
    click(active, QPointF(150, 20));
    click(*active.title(), QPointF(2, 2));
    click(active, QPointF(2, active.height() - 2));
    // All three clicks reach the action, including the one sent to the title child, so the child
    // must pass clicks on to the row.
    EXPECT_EQ(opened, 3);
    hover(active, false);
    finish(active.hoverMotion());
    EXPECT_EQ(active.hoverFill(), 0);
}

TEST_F(CardsAndRows, LongTitleIsCutAndOutsideTextStaysText) {
    // Text that looks like markup must appear literally, both in the label and in its tooltip.
    const std::string name = "<b>Some Application</b> With A Really Very Long Name That Cannot Fit";
    DSWindowRowView view({.title = name, .value = "1,234.5", .unit = "W", .valueCaption = "avg over 3 hr",
                          .subtitle = "3 processes"},
                         [] {});
    layRow(view, 260);
    EXPECT_EQ(view.title()->text().toStdString(), name) << "markup is shown as it stands";
    EXPECT_EQ(renderedToolTip(view.title()), name) << "the tooltip too";
    // lines() at the title's own width yields one line ending in an ellipsis.
    const QStringList shown = view.title()->lines(view.title()->width());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith(QChar(0x2026)));
    // The value and its caption keep their hint widths; only the title is cut.
    EXPECT_EQ(view.value()->width(), view.value()->sizeHint().width()) << "the value is never cut";
    EXPECT_EQ(view.valueCaption()->width(), view.valueCaption()->sizeHint().width());
    ASSERT_NE(view.subtitle(), nullptr);
    EXPECT_EQ(view.subtitle()->text(), "3 processes");
}

TEST_F(CardsAndRows, WindowListSeparatesRowsUnderTheTitles) {
    struct Row {
        int count;
        int separators;
    };
    // Separators go only between rows: 0 rows and 1 row get none, 3 rows get 2.
    for (const Row r : {Row{0, 0}, Row{1, 0}, Row{3, 2}}) {
        DSWindowListView list(r.count, [](int i) {
            return new DSWindowRowView({.title = "Row " + std::to_string(i), .value = "1"});
        });
        layRow(list, 300);
        EXPECT_EQ(list.separators().size(), r.separators) << r.count;
        if (r.count == 0) {
            // An empty list has a hint height of zero.
            EXPECT_EQ(list.sizeHint().height(), 0) << "no rows, no panel";
        }
        for (auto* s : list.separators()) {
            EXPECT_EQ(s->height(), 1);
            // Each separator is 1 high and spans the full 300 width.
            EXPECT_EQ(s->width(), 300);
        }
    }
    // Without icons the titles move to the edge; separators keep their inset
    // unless the caller passes another.
    DSWindowListView bare(2, [](int) { return new DSWindowRowView({.title = "Row", .value = "1", .showsIcon = false}); });
    layRow(bare, 300);
    auto* first = static_cast<DSWindowRowView*>(bare.row(0));
    EXPECT_EQ(first->icon(), nullptr);
    // Without an icon the title starts 12 from the row's left edge.
    EXPECT_EQ(first->title()->mapTo(first, QPoint(0, 0)).x(), 12);
    DSWindowRowView withIcon({.icon = DSAppIcon::symbol("gearshape"), .title = "Row", .value = "1"});
    layRow(withIcon, 300);
    ASSERT_NE(withIcon.icon(), nullptr);
    // The icon is 17 by 17 and keeps the symbol it was given, with no tint of its own.
    EXPECT_EQ(withIcon.icon()->size(), QSize(17, 17));
    EXPECT_EQ(withIcon.icon()->icon().source, DSAppIcon::symbol("gearshape"));
    EXPECT_FALSE(withIcon.icon()->icon().symbolTone.has_value()) << "no symbol tint";
    // With an icon the title starts at 40, the same as the default separator inset.
    EXPECT_EQ(withIcon.title()->mapTo(&withIcon, QPoint(0, 0)).x(), 40) << "the title starts where separators do";
    EXPECT_EQ(bare.separatorInset(), 40);
    // The third argument overrides the default inset.
    DSWindowListView custom(2, [](int) { return new DSWindowRowView({.title = "Row", .value = "1"}); }, 12);
    EXPECT_EQ(custom.separatorInset(), 12);
}

TEST_F(CardsAndRows, PowerBarHeadShowsOnlyWhatItIsGiven) {
    // A bar with only a title and a total creates no info dot and no caption, gives the total no
    // unit, and hides the legend caption.
    DSPowerBarView bare({.title = "Power now", .total = "10.0"});
    layRow(bare, 300);
    EXPECT_EQ(bare.head()->infoDot(), nullptr);
    EXPECT_EQ(bare.caption(), nullptr);
    EXPECT_FALSE(bare.total()->config().unit.has_value());
    EXPECT_TRUE(bare.legendCaption()->isHidden());

    int infos = 0;
    DSPowerBarView full({.title = "Power now",
                         .info = "Everything the computer used over the last minutes.",
                         .caption = "last 5 min",
                         .total = "10.0",
                         .totalUnit = "W",
                         .legendCaption = "A note under the legend long enough that it cannot stay whole on one line "
                                          "at this width, so it is cut"},
                        nullptr, [&] { ++infos; });
    layRow(full, 300);
    ASSERT_NE(full.head()->infoDot(), nullptr);
    EXPECT_EQ(full.head()->infoDot()->text(), "Everything the computer used over the last minutes.");
    click(*full.head()->infoDot(), QPointF(3, 3));
    EXPECT_EQ(infos, 1);
    ASSERT_NE(full.caption(), nullptr);
    EXPECT_EQ(full.caption()->caption().text, "last 5 min");
    EXPECT_LT(full.caption()->mapTo(&full, QPoint(0, 0)).x(), full.total()->mapTo(&full, QPoint(0, 0)).x())
        << "the caption comes before the total";
    // The long legend note is cut to one line ending in an ellipsis.
    const QStringList note = full.legendCaption()->lines(full.legendCaption()->width());
    ASSERT_EQ(note.size(), 1) << "cut to one line";
    EXPECT_TRUE(note[0].endsWith(QChar(0x2026)));

    // A new explanation reaches the dot; dropping it removes the dot.
    DSPowerBar changed = full.bar();
    changed.info.reset();
    changed.caption.reset();
    full.setBar(changed);
    EXPECT_EQ(full.head()->infoDot(), nullptr);
    EXPECT_EQ(full.caption(), nullptr);
    EXPECT_EQ(full.total()->config().unit, QString("W"));
}

TEST_F(CardsAndRows, PowerGroupAsksItsCallerAndOpensJoined) {
    int toggles = 0;
    // Created without a parent and handed to the group view as its content.
    auto* content = new DSWindowListView(2, [](int) { return new DSWindowRowView({.title = "Row", .value = "1"}); });
    DSPowerGroup group{.symbol = "bolt.fill", .title = "Applications", .value = "6.2", .unit = "W", .canExpand = true};
    // The toggle callback only counts. Content shows only after setGroup with isExpanded, never
    // because of the click alone.
    DSPowerGroupView view(group, [&] { ++toggles; }, content);
    layRow(view, 300);
    // rowAt(0) of the head is the group's own row; its chevron holds the name of the symbol it
    // draws.
    auto* row = static_cast<DSAppRowView*>(view.head()->rowAt(0));
    EXPECT_EQ(row->chevron(), QString("chevron.down"));
    EXPECT_TRUE(content->isHidden()) << "nothing shown until the caller opens it";
    // Per these checks, the disclosure is attached exactly when the content is open.
    EXPECT_FALSE(view.disclosure()->isAttached());
    click(*row, QPointF(20, 10));
    EXPECT_EQ(toggles, 1) << "exactly once";
    EXPECT_TRUE(content->isHidden()) << "the click only asks";

    group.isExpanded = true;
    view.setGroup(group);
    row = static_cast<DSAppRowView*>(view.head()->rowAt(0));
    EXPECT_EQ(row->chevron(), QString("chevron.up"));
    EXPECT_FALSE(content->isHidden());
    EXPECT_TRUE(view.disclosure()->isAttached());
    // Resize and run the event loop so the content is placed before its y is compared with the
    // head's bottom.
    view.resize(300, view.sizeHint().height());
    QApplication::processEvents();
    EXPECT_EQ(content->mapTo(&view, QPoint(0, 0)).y(), view.head()->mapTo(&view, QPoint(0, 0)).y() + view.head()->height())
        << "directly under the row, no gap";

    // Held open but with nothing to open: a plain row that takes no clicks.
    group.canExpand = false;
    view.setGroup(group);
    row = static_cast<DSAppRowView*>(view.head()->rowAt(0));
    EXPECT_FALSE(row->chevron().has_value());
    EXPECT_TRUE(content->isHidden());
    EXPECT_FALSE(view.disclosure()->isAttached());
    // With canExpand false the row has no chevron and the click does not reach the callback, so
    // toggles stays 1.
    click(*row, QPointF(20, 10));
    EXPECT_EQ(toggles, 1);
}

TEST_F(CardsAndRows, PowerGroupOpensWithTheHeightMotionWhenAskedByAClick) {
    auto* content = new DSWindowListView(2, [](int) { return new DSWindowRowView({.title = "Row", .value = "1"}); });
    DSPowerGroup group{.symbol = "bolt.fill", .title = "Applications", .value = "6.2", .canExpand = true};
    // The callback needs the view, which does not exist yet when the lambda is written; the
    // pointer is filled in right after construction and only read once a click arrives.
    DSPowerGroupView* view = nullptr;
    DSPowerGroupView owner(group, [&] {
        // The callback itself flips isExpanded and calls setGroup, so the change arrives while the
        // click is still being handled.
        group.isExpanded = !group.isExpanded;
        view->setGroup(group);
    }, content);
    view = &owner;
    layRow(owner, 300);
    click(*owner.head()->rowAt(0), QPointF(20, 10));
    EXPECT_TRUE(owner.group().isExpanded);
    EXPECT_EQ(owner.heightMotion()->state(), QAbstractAnimation::Running);
    EXPECT_FALSE(content->isHidden());
    // Opening starts from a maximum height of 0; when the motion finishes the cap is lifted to
    // QWIDGETSIZE_MAX.
    EXPECT_EQ(content->maximumHeight(), 0) << "opens from nothing";
    finish(owner.heightMotion());
    EXPECT_EQ(content->maximumHeight(), QWIDGETSIZE_MAX);
    // The head row's chevron is only checked after the event loop has run, once the click is over.
    QApplication::processEvents();
    EXPECT_EQ(static_cast<DSAppRowView*>(owner.head()->rowAt(0))->chevron(), QString("chevron.up"))
        << "the row follows once its click is over";

    click(*owner.head()->rowAt(0), QPointF(20, 10));
    EXPECT_EQ(owner.heightMotion()->state(), QAbstractAnimation::Running) << "closing is animated too";
    EXPECT_FALSE(content->isHidden()) << "still shown while it closes";
    finish(owner.heightMotion());
    // Closing keeps the content shown until the motion ends, then hides it.
    EXPECT_TRUE(content->isHidden());
}
