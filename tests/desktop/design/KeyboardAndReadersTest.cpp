// What keyboard users and screen readers get of the components: Tab focus,
// a visible focus ring, and a role, a name and a value where there is one.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "core/design/DSButtonStyle.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSBandChartView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSDisclosureSectionView.h"
#include "desktop/design/DSHintLayerView.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSInlineSegmented.h"
#include "desktop/design/DSLineChartView.h"
#include "desktop/design/DSProgressCapsuleView.h"
#include "desktop/design/DSSwitch.h"
#include "desktop/design/DSWindowRowView.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

// Shared helpers: show a widget in a window of its own, get its accessibility interface, press it
// as a screen reader would, send keys, and compare pixel pictures of it.
class KeyboardAndReaders : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }

    // The widget on screen in a window of its own, active, so focus counts.
    static std::unique_ptr<QWidget> shown(QWidget* content, int width = 300) {
        // The layout reparents content to the window, so the returned unique_ptr also destroys
        // content at the end of the test.
        auto window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(8, 8, 8, 8);
        column->addWidget(content);
        // The width comes from the caller, and the height from the window's size hint.
        window->resize(width, window->sizeHint().height());
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        return window;
    }

    // Qt keeps and owns the returned interface, so it is never deleted here. It is null when Qt
    // has no interface for the widget.
    static QAccessibleInterface* reader(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

    static bool press(QAccessibleInterface* iface) {
        auto* actions = iface->actionInterface();
        // Returns false when there is no action interface or no press action, so callers can
        // assert that pressing was possible.
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

    static void key(QWidget* w, int key) {
        // Only the key press is sent, with no release. sendEvent handles it before returning.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
    }

    static QImage picture(QWidget* w) {
        QImage image(w->size(), QImage::Format_ARGB32);
        // The picture is filled with the palette's window colour before render paints the widget
        // and its children, so areas the widget leaves unpainted come out the same in both
        // pictures.
        image.fill(w->palette().color(QPalette::Window));
        w->render(&image);
        return image;
    }

    // Pixels that clearly changed between two pictures of a widget.
    static int changed(const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                // A pixel counts as changed when its red, green and blue differences add up to
                // more than 90. For example, 30 in each channel (90) does not count, while 31, 30
                // and 30 (91) does. Alpha is ignored. Both pictures are assumed to share one size,
                // since they are taken from the same widget.
                if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 90)
                    ++n;
            }
        return n;
    }
};

DSWindowRow row(std::string title) {
    return {.icon = DSAppIcon::symbol("bolt"), .title = std::move(title), .value = "3.1", .unit = "W",
            .valueCaption = "cost 12 min", .subtitle = "since 9:00"};
}

} // namespace

TEST_F(KeyboardAndReaders, EveryInteractiveComponentTakesTabFocusAndShowsARing) {
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        // By default the widget that should take focus is the component itself. The disclosure
        // section case overrides this with its header.
        std::function<QWidget*(QWidget*)> focusable = [](QWidget* w) { return w; };
    };
    const Case cases[] = {
        {"window row with an action", [] { return new DSWindowRowView(row("Editor"), [] {}); }},
        {"application row with an action",
         [] { return new DSAppRowView({.title = "Editor", .value = "3.1", .unit = "W"}, [] {}); }},
        {"segmented control",
         [] {
             return new DSInlineSegmented({{0, "Week"}, {1, "Month"}, {2, "All time"}}, 1);
         }},
        {"info dot", [] { return new DSInfoDot("What this figure counts"); }},
        {"capsule button", [] { return new DSButton("Quit", DSButtonStyle::dsPrimary()); }},
        {"inline link", [] { return new DSButton("All statistics", DSButtonStyle::dsInlineAccent()); }},
        {"switch", [] { return new DSSwitch(false); }},
        {"disclosure section", [] { return new DSDisclosureSectionView("Hidden apps", false, new QWidget); },
         [](QWidget* w) -> QWidget* { return static_cast<DSDisclosureSectionView*>(w)->header(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* content = c.make();
        const auto window = shown(content);
        QWidget* target = c.focusable(content);
        // The bitwise test accepts any focus policy that includes TabFocus, StrongFocus among
        // them.
        EXPECT_TRUE(target->focusPolicy() & Qt::TabFocus);
        // The window may hand its first focusable widget the focus.
        target->clearFocus();
        QApplication::processEvents();
        ASSERT_FALSE(target->hasFocus());
        const QImage before = picture(target);
        target->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(target->hasFocus());
        // Round the whole element and clearly set off from what it is drawn
        // on: at least its height in changed pixels on each side.
        EXPECT_GE(changed(before, picture(target)), 2 * target->height());
    }
}

TEST_F(KeyboardAndReaders, AWindowRowWithAnActionIsANamedButtonThatPresses) {
    int pressed = 0;
    auto* content = new DSWindowRowView(row("Editor"), [&] { ++pressed; });
    const auto window = shown(content);
    auto* iface = reader(content);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), "Editor, since 9:00");
    EXPECT_EQ(iface->text(QAccessible::Value), "3.1 W, cost 12 min");
    EXPECT_TRUE(iface->state().focusable);
    // The accessible press and the Return key below each run the action once, which brings the
    // count to 2.
    EXPECT_TRUE(press(iface));
    EXPECT_EQ(pressed, 1);
    content->setFocus(Qt::TabFocusReason);
    key(content, Qt::Key_Return);
    EXPECT_EQ(pressed, 2);

    // Expandable: says whether it is open.
    auto* group = new DSWindowRowView(
        {.icon = DSAppIcon::symbol("bolt"), .title = "Browser", .value = "2", .disclosure = DSAppRow::Disclosure::expanded},
        [] {});
    // Each shown window is kept in its own variable, so every component stays on screen until the
    // test ends.
    const auto other = shown(group);
    EXPECT_TRUE(reader(group)->state().expandable);
    EXPECT_TRUE(reader(group)->state().expanded);

    // No action: not a button, not on the Tab path.
    auto* plain = new DSWindowRowView(row("Terminal"));
    const auto third = shown(plain);
    EXPECT_NE(reader(plain)->role(), QAccessible::Button);
    // A row without an action must stay out of the Tab order entirely.
    EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus);
}

TEST_F(KeyboardAndReaders, TheSegmentedControlExposesItsOptionsAndTheSelectedOne) {
    // The false third field marks "All time" as disabled.
    auto* control = new DSInlineSegmented({{0, "7 days"}, {1, "30 days"}, {2, "All time", false}}, 1);
    control->setAccessibleName("Period total");
    QVariant reported;
    QObject::connect(control, &DSInlineSegmented::selectionChanged, [&](const QVariant& v) { reported = v; });
    const auto window = shown(control);
    auto* iface = reader(control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PageTabList);
    EXPECT_EQ(iface->text(QAccessible::Name), "Period total");
    EXPECT_EQ(iface->text(QAccessible::Value), "30 days");
    ASSERT_EQ(iface->childCount(), 3);
    // The lambda collects the names of the children whose state is selected. Exactly one name is
    // expected after every change.
    const auto selected = [&] {
        QStringList names;
        for (int i = 0; i < iface->childCount(); ++i)
            if (iface->child(i)->state().selected) names << iface->child(i)->text(QAccessible::Name);
        return names;
    };
    EXPECT_EQ(selected(), QStringList{"30 days"});
    EXPECT_EQ(iface->child(0)->role(), QAccessible::PageTab);
    EXPECT_TRUE(iface->child(2)->state().disabled);
    // Each option's frame is where it is drawn.
    EXPECT_EQ(iface->child(0)->rect().topLeft(),
              control->mapToGlobal(control->segmentRects()[0].toAlignedRect().topLeft()));

    // Chosen by a screen reader's press, by the keyboard; a disabled one not.
    EXPECT_TRUE(press(iface->child(0)));
    EXPECT_EQ(reported, QVariant(0));
    EXPECT_EQ(selected(), QStringList{"7 days"});
    // The press action still exists on the disabled option, so press returns true, but the
    // selection stays unchanged.
    EXPECT_TRUE(press(iface->child(2)));
    EXPECT_EQ(selected(), QStringList{"7 days"});
    control->setFocus(Qt::TabFocusReason);
    // Right moves the selection from "7 days" to "30 days" and moves the focus marker with it.
    key(control, Qt::Key_Right);
    EXPECT_EQ(selected(), QStringList{"30 days"});
    EXPECT_TRUE(iface->child(1)->state().focused);

    // No selection: Space chooses the first enabled option.
    auto* none = new DSInlineSegmented({{0, "Roles"}, {1, "Processes"}}, QVariant());
    const auto other = shown(none);
    none->setFocus(Qt::TabFocusReason);
    key(none, Qt::Key_Space);
    EXPECT_EQ(none->selection(), QVariant(0));
}

TEST_F(KeyboardAndReaders, TheInfoDotIsReachedByTabShowsItsHintAndPresses) {
    int taps = 0;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* tapped = new DSInfoDot("Opens the explanation", [&] { ++taps; });
    auto* plain = new DSInfoDot("What this figure counts");
    column->addWidget(tapped);
    column->addWidget(plain);
    const auto window = shown(page);
    // The layer is installed on the shown window, and current() reports the dot whose hint is
    // showing.
    auto* layer = DSHintLayerView::install(window.get());

    EXPECT_EQ(reader(tapped)->role(), QAccessible::Button);
    EXPECT_EQ(reader(tapped)->text(QAccessible::Name), "Opens the explanation");
    EXPECT_NE(reader(plain)->role(), QAccessible::Button) << "nothing to press";
    EXPECT_EQ(reader(plain)->text(QAccessible::Name), "What this figure counts");

    plain->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(layer->current(), plain) << "focus shows the hint as hover does";
    tapped->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(layer->current(), tapped);
    key(tapped, Qt::Key_Return);
    EXPECT_TRUE(press(reader(tapped)));
    // Return and the accessible press each call the tap action once. The dot without an action is
    // never counted.
    EXPECT_EQ(taps, 2);
    tapped->clearFocus();
    QApplication::processEvents();
    // Taking focus off the dot hides its hint again.
    EXPECT_EQ(layer->current(), nullptr);
}

TEST_F(KeyboardAndReaders, TheProgressCapsuleIsAProgressBarWithItsPercent) {
    auto* capsule = new DSProgressCapsuleView({.progress = 0.456});
    capsule->setAccessibleName("Battery cycles");
    const auto window = shown(capsule);
    auto* iface = reader(capsule);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
    EXPECT_EQ(iface->text(QAccessible::Name), "Battery cycles");
    // A progress of 0.456 reads as 45, so the percent is truncated, not rounded.
    EXPECT_EQ(iface->text(QAccessible::Value), "45%");
    auto* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 45);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    capsule->setCapsule({.progress = 1.7});
    // A progress of 1.7 is clamped to 100.
    EXPECT_EQ(value->currentValue().toInt(), 100);
}

TEST_F(KeyboardAndReaders, ChartsExposeASummaryOfWhatTheyShow) {
    // The band chart: its captions' span and each band's share.
    auto* bands = new DSBandChartView({.values = {10, 30, 60}, .lowerLabel = "0%", .upperLabel = "100%"});
    // The bar chart: the span of its columns, the highest, the average, the
    // top of the plot.
    const Instant t0 = Instant::fromSeconds(1'741'780'800);
    // The columns lie 600 s apart, so the formatter names them 0, 10 and 20 min. The second column
    // is the highest (0.5), which gives "highest 10 min".
    DSBarChart bar{.bars = {{t0, 0.2, 0.1}, {t0.addingSeconds(600), 0.5, 0.3}, {t0.addingSeconds(1200), 0.1, 0}},
                   .average = 0.4,
                   .averageValue = DSChartValue{"3.5", "W"},
                   .ceilingValue = DSChartValue{"12", "W"}};
    auto* bars = new DSBarChartView(bar, [t0](Instant at) {
        return QString::number(static_cast<int>(at.secondsSince(t0) / 60)) + " min";
    });
    // Free labels fewer than the columns name none of them.
    DSBarChart loose = bar;
    loose.axisLabels = {"start", "end"};
    // Two free labels for three columns name no column, so the summary shows their span but leaves
    // out "highest".
    auto* looseBars = new DSBarChartView(loose);
    // The line chart: the span of its ticks and its grid's titles.
    DSLineChart line;
    line.rangeStart = t0;
    line.rangeEnd = t0.addingSeconds(86'400);
    // The span comes from the first and last ticks, and the scale from the grid's titles. In the
    // bar summaries, value and unit are joined by a thin space (U+2009).
    line.ticks = {{t0, "0:00"}, {t0.addingSeconds(43'200), "12:00"}, {t0.addingSeconds(86'400), "24:00"}};
    line.grid = {{0, "0%"}, {50, "50%"}, {100, "100%"}};
    line.valueHigh = 100;
    auto* lines = new DSLineChartView(line);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    for (QWidget* w : std::initializer_list<QWidget*>{bands, bars, looseBars, lines}) column->addWidget(w);
    const auto window = shown(page, 400);

    struct Case {
        QWidget* chart;
        QString summary;
    };
    const Case cases[] = {
        {bands, "From 0% to 100%: 10%, 30%, 60%"},
        {bars, "From 0 min to 20 min; highest 10 min; avg 3.5\u2009W; top of the chart 12\u2009W"},
        {looseBars, "From start to end; avg 3.5\u2009W; top of the chart 12\u2009W"},
        {lines, "From 0:00 to 24:00; scale 0%, 50%, 100%"},
    };
    for (const auto& c : cases) {
        auto* iface = reader(c.chart);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Chart);
        EXPECT_EQ(iface->text(QAccessible::Description), c.summary);
        // Without an accessible name, the summary doubles as the name. After setAccessibleName,
        // the explicit name is used instead.
        EXPECT_EQ(iface->text(QAccessible::Name), c.summary) << "unnamed: the summary names it";
    }
    bars->setAccessibleName("Power over the session");
    EXPECT_EQ(reader(bars)->text(QAccessible::Name), "Power over the session");
    EXPECT_EQ(looseBars->columnLabel(0), QString()) << "a free label is no column's";
}

TEST_F(KeyboardAndReaders, AnApplicationRowReadsItsFiguresAsItsValue) {
    auto* content = new DSAppRowView(
        {.title = "Editor", .value = "3.1", .secondaryValue = "12", .unit = "W", .secondaryUnit = "min"}, [] {});
    const auto window = shown(content);
    EXPECT_EQ(reader(content)->role(), QAccessible::Button);
    EXPECT_EQ(reader(content)->text(QAccessible::Name), "Editor");
    // The value and the secondary value are each read with their own unit and joined by a comma.
    EXPECT_EQ(reader(content)->text(QAccessible::Value), "3.1 W, 12 min");
}
