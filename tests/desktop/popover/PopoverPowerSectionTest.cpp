/*
 * Tests the popover's power section, meaning its applications group, its rest group with the
 * baseline parts, and the PopoverBody that stacks blocks. breakdown() builds a PopoverBreakdown
 * from a list of application watts. rowsOf reads the DSAppRow models back out of a list view.
 * Calls records each section action as a string, so tests can compare the order of taps. A section
 * is built from Inputs and Actions and changed with setInputs, and the tests check printed
 * figures, which groups and rows exist, and where each tap leads.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QVariantAnimation>

#include <limits>

#include "core/text/Strings.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSDisclosureGroupView.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSPowerGroupView.h"
#include "desktop/popover/PopoverBody.h"
#include "desktop/popover/PopoverPowerSection.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using Scale = PopoverBreakdown::Scale;
using Section = PopoverPowerSection;

// Rows get the ids app0, app1 and so on. poolWatts is their sum and totalAppCount is their number;
// the rest defaults to 4 W and present.
PopoverBreakdown breakdown(Scale scale, std::vector<double> apps, double rest = 4, bool hasRest = true) {
    PopoverBreakdown b;
    b.scale = scale;
    int i = 0;
    for (double w : apps) {
        b.appRows.push_back({.id = "app" + std::to_string(i), .name = "App " + std::to_string(i), .watts = w});
        b.poolWatts += w;
        ++i;
    }
    b.totalAppCount = static_cast<std::int64_t>(apps.size());
    b.restWatts = rest;
    b.hasRest = hasRest;
    return b;
}

std::vector<DSAppRow> rowsOf(DSAppListView* list) {
    std::vector<DSAppRow> out;
    // A null list gives no rows, since the loop condition checks it first.
    for (int i = 0; list && i < list->count(); ++i) out.push_back(qobject_cast<DSAppRowView*>(list->rowAt(i))->row());
    return out;
}

// "(none)" marks a row with no figure, as the case tables expect.
std::string value(const DSAppRow& row) { return row.value.value_or("(none)"); }

// Taps a row as the pointer would, then lets queued work run.
void tap(QWidget* row) {
    qobject_cast<DSAppRowView*>(row)->trigger();
    QApplication::processEvents();
}

// Each action appends one entry to log; only the system methodology topic is told apart from the
// others.
struct Calls {
    std::vector<std::string> log;
    Section::Actions actions() {
        return {.onToggleApps = [this] { log.push_back("apps"); },
                .onToggleRest = [this] { log.push_back("rest"); },
                .onOpenDetail = [this](const std::string& id) { log.push_back("detail " + id); },
                .onOpenStats = [this] { log.push_back("stats"); },
                .onOpenMethodology = [this](MethodologyTopic t) {
                    log.push_back(t == MethodologyTopic::system ? "methodology system" : "methodology other");
                }};
    }
};

class PowerSection : public ::testing::Test {
protected:
    void SetUp() override { vantorel::testing::ensureApp(); }
    Calls calls;
};

} // namespace

TEST_F(PowerSection, RowsGroupAndClosingRowPrintWhatAddsUp) {
    // With more than three applications only three are listed. A closing row takes up whatever the
    // shown rows leave of the rounded group figure. For whole watts, 4.4 + 3.4 + 2.4 + 1.4 = 11.6
    // prints 12; the rows print 4, 3 and 2, so the closing row prints 12 − 9 = 3. Rows that
    // already add up get no closing row.
    const struct {
        const char* name;
        PopoverBreakdown breakdown;
        std::string group;
        std::vector<std::string> rows; // printed figures, the closing row last
        std::string closingTitle;      // empty: no closing row
    } cases[] = {
        // 3.6 W to the nearest half is 3.5; the rows print 1.0 each, the rest is 0.5.
        {"three of 1.2 W", breakdown(Scale::half, {1.2, 1.2, 1.2}), "3.5", {"1.0", "1.0", "1.0", "0.5"},
         Strings::popoverAllApps(3)},
        {"three adding up", breakdown(Scale::half, {2.0, 1.5, 0.5}), "4.0", {"2.0", "1.5", "0.5"}, ""},
        // Only three listed; they already make the group figure, so the closing row has none.
        {"five rows", breakdown(Scale::half, {3, 2, 1, 0.1, 0.1}), "6.0", {"3.0", "2.0", "1.0", "(none)"},
         Strings::popoverAllApps(5)},
        {"whole watts on mains", breakdown(Scale::whole, {4.4, 3.4, 2.4, 1.4}), "12", {"4", "3", "2", "3"},
         Strings::popoverAllApps(4)},
    };
    for (const auto& c : cases) {
        // appsExpanded is true so the list is shown and its rows can be read.
        Section section({.breakdown = c.breakdown, .appsExpanded = true}, calls.actions());
        EXPECT_EQ(section.appsGroup()->group().value, c.group) << c.name;
        const auto rows = rowsOf(section.appList());
        std::vector<std::string> printed;
        for (const auto& r : rows) printed.push_back(value(r));
        EXPECT_EQ(printed, c.rows) << c.name;
        if (c.closingTitle.empty()) continue;
        EXPECT_EQ(rows.back().title, c.closingTitle) << c.name;
        // The closing row is recognised by its object name.
        EXPECT_EQ(section.appList()->rowAt(section.appList()->count() - 1)->objectName(), Section::othersID);
    }
}

TEST_F(PowerSection, RowsLeadToTheirPageAndTheClosingRowToTheStatistics) {
    auto b = breakdown(Scale::half, {3, 2, 1, 0.5});
    // App 1 is closed, app 0 gives back 14 minutes, and app 2 gives back half a minute.
    b.appRows[1].isRunning = false;
    b.appRows[0].minutesBack = 14;
    b.appRows[2].minutesBack = 0.5;
    Section section({.breakdown = b, .appsExpanded = true}, calls.actions());
    const auto rows = rowsOf(section.appList());
    // Four applications show three rows plus the closing row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].secondaryValue, PopoverAppListRows::givesBack(b.appRows[0]));
    EXPECT_EQ(rows[1].secondaryValue, std::nullopt);
    EXPECT_EQ(rows[2].secondaryValue, "—"); // half a minute is not worth a figure
    EXPECT_EQ(rows[1].note, Strings::rowClosed());
    EXPECT_TRUE(rows[1].isDimmed);
    EXPECT_FALSE(rows[0].isDimmed);
    tap(section.appList()->rowAt(1));
    // Row 1 opens its application's page; row 3, the closing row, opens the statistics.
    tap(section.appList()->rowAt(3));
    EXPECT_EQ(calls.log, (std::vector<std::string>{"detail app1", "stats"}));
}

// With no applications the group still shows, without a chevron: its figure reads below half a
// watt on battery and 0 on mains. Without a rest only the applications group shows, and with
// neither the section draws nothing.
TEST_F(PowerSection, GroupsShowOnlyWhatThereIs) {
    const struct {
        const char* name;
        PopoverBreakdown breakdown;
        bool apps, rest, appsChevron;
        std::string appsValue;
    } cases[] = {
        {"no applications, battery", breakdown(Scale::half, {}, 6), true, true, false, Strings::powerWattsBelowHalfNumber("0.5")},
        {"no applications, mains", breakdown(Scale::whole, {}, 6), true, true, false, "0"},
        {"no rest", breakdown(Scale::half, {2}, 0, false), true, false, true, "2.0"},
        {"nothing drawn at all", breakdown(Scale::half, {}, 0), false, false, false, ""},
    };
    for (const auto& c : cases) {
        QWidget host;
        // Parented to host, which deletes it when the case ends. isHidden reports only what was
        // hidden explicitly, not whether a window shows it.
        auto* section = new Section({.breakdown = c.breakdown}, calls.actions(), &host);
        EXPECT_EQ(section->drawsNothing(), !c.apps && !c.rest) << c.name;
        EXPECT_EQ(!section->isHidden() && !section->appsGroup()->isHidden(), c.apps) << c.name;
        EXPECT_EQ(!section->isHidden() && !section->restGroup()->isHidden(), c.rest) << c.name;
        if (!c.apps) continue;
        EXPECT_EQ(section->appsGroup()->group().canExpand, c.appsChevron) << c.name;
        EXPECT_EQ(section->appsGroup()->group().value, c.appsValue) << c.name;
    }
}

TEST_F(PowerSection, TheGroupsReportTapsAndFollowTheCallersAnswer) {
    Section section({.breakdown = breakdown(Scale::half, {2, 1})}, calls.actions());
    tap(section.appsGroup()->head()->rowAt(0));
    tap(section.restGroup()->head()->rowAt(0));
    EXPECT_EQ(calls.log, (std::vector<std::string>{"apps", "rest"}));
    // The taps only report: the list stays hidden until the caller answers with new inputs.
    EXPECT_TRUE(section.appList()->isHidden());

    // inputs() returns the section's current inputs, so only appsExpanded changes here.
    Section::Inputs open = section.inputs();
    open.appsExpanded = true;
    section.setInputs(open);
    EXPECT_TRUE(section.appsGroup()->group().isAttached());
    EXPECT_FALSE(section.appList()->isHidden());
    EXPECT_EQ(section.appsGroup()->group().row().disclosure, DSAppRow::Disclosure::expanded);

    // New figures keep the open state and rebuild the rows.
    open.breakdown = breakdown(Scale::half, {5, 1, 1, 1});
    // 5 + 1 + 1 + 1 = 8 prints "8.0". The list holds three application rows and the closing row,
    // and it stays open.
    section.setInputs(open);
    EXPECT_EQ(section.appList()->count(), 4);
    EXPECT_EQ(section.appsGroup()->group().value, "8.0");
}

TEST_F(PowerSection, AGroupThatMayNotCollapseShowsItsListWithoutAChevron) {
    QWidget host;
    auto* section = new Section({.breakdown = breakdown(Scale::whole, {3, 2}), .appsExpanded = true,
                                 .appsCanCollapse = false},
                                calls.actions(), &host);
    // A group that may not collapse has no appsGroup. Instead the list sits in a plain disclosure
    // block that is attached.
    EXPECT_EQ(section->appsGroup(), nullptr);
    ASSERT_NE(section->appList(), nullptr);
    EXPECT_FALSE(section->appList()->isHidden());
    EXPECT_EQ(rowsOf(section->appList()).size(), 2u);
    DSDisclosureGroupView* block = nullptr;
    // Finds the block whose content holds the application list.
    for (auto* b : section->findChildren<DSDisclosureGroupView*>())
        if (b->content()->isAncestorOf(section->appList())) block = b;
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->isAttached());
    const auto head = rowsOf(block->head()->findChild<DSAppListView*>());
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0].disclosure, std::nullopt);
    // The head shows the group total, 3 + 2 = 5 in whole watts, and no disclosure.
    EXPECT_EQ(head[0].value, "5");

    // Collapsible again: the ordinary group, closed as the caller says.
    section->setInputs({.breakdown = breakdown(Scale::whole, {3, 2})});
    ASSERT_NE(section->appsGroup(), nullptr);
    EXPECT_TRUE(section->appsGroup()->group().canExpand);
    EXPECT_TRUE(section->appList()->isHidden());
}

TEST_F(PowerSection, TheRestListsItsPartsOrSaysItIsOneFigure) {
    // Without baselineRows the rest has nothing to list, so it shows the undivided note instead of
    // a list.
    auto b = breakdown(Scale::half, {2}, 6);
    Section undivided({.breakdown = b, .restExpanded = true}, calls.actions());
    ASSERT_NE(undivided.undividedNote(), nullptr);
    EXPECT_EQ(undivided.undividedNote()->text().toStdString(), Strings::powerRestUndivided());
    EXPECT_EQ(undivided.restList(), nullptr);

    // Only the graphics part carries a breakdown, so only its row gets a disclosure, which starts
    // collapsed.
    b.baselineRows = {{.id = "hardware", .name = "Backlight", .symbol = "display", .watts = 4},
                      {.id = "unattributed-cpu", .name = "Background", .symbol = "gearshape.2", .watts = 1},
                      {.id = "unattributed-gpu-ane",
                       .name = "Graphics",
                       .symbol = "cpu",
                       .watts = 1,
                       .breakdown = {{.id = "video", .name = "Video", .consumedPct = 60, .note = "Decoding"},
                                     {.id = "other", .name = "Other", .consumedPct = 40}}}};
    Section parts({.breakdown = b, .restExpanded = true}, calls.actions());
    ASSERT_NE(parts.restList(), nullptr);
    EXPECT_EQ(parts.undividedNote(), nullptr);
    const auto rows = rowsOf(parts.restList());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].disclosure, std::nullopt);
    EXPECT_EQ(rows[2].disclosure, DSAppRow::Disclosure::collapsed);
    EXPECT_EQ(std::get<DSAppIcon::Symbol>(rows[0].icon).name, "display");

    // Screen and background work open the explanation; graphics only folds.
    tap(parts.restList()->rowAt(0));
    tap(parts.restList()->rowAt(1));
    EXPECT_EQ(calls.log, (std::vector<std::string>{"methodology system", "methodology system"}));
    tap(parts.restList()->rowAt(2));
    // The graphics row logs nothing; it folds its breakdown open inside the section.
    EXPECT_EQ(calls.log.size(), 2u);
    EXPECT_TRUE(parts.isGraphicsExpanded());
    ASSERT_NE(parts.graphicsBreakdown(), nullptr);
    EXPECT_EQ(rowsOf(parts.restList())[2].disclosure, DSAppRow::Disclosure::expanded);
    const auto lines = parts.graphicsBreakdown()->findChildren<DSLabel*>();
    QStringList texts;
    for (auto* l : lines) texts << l->text();
    // Each part gives its name and then its note, if it has one, and the block ends with the
    // shared note.
    EXPECT_EQ(texts, (QStringList{"Video", "Decoding", "Other", QString::fromStdString(Strings::graphicsBreakdownNote())}));

    // A second tap folds it again.
    tap(parts.restList()->rowAt(2));
    EXPECT_FALSE(parts.isGraphicsExpanded());
    EXPECT_EQ(rowsOf(parts.restList())[2].disclosure, DSAppRow::Disclosure::collapsed);
}

// The rest's note wraps to two lines in the popover: the section is as tall
// as the note needs at its width, so no line loses its descenders.
TEST_F(PowerSection, TheRestsNoteGetsTheHeightOfEveryLine) {
    for (const int width : {296, 240}) {
        SCOPED_TRACE(width);
        Section section({.breakdown = breakdown(Scale::half, {2}, 6), .restExpanded = true}, calls.actions());
        ASSERT_TRUE(section.hasHeightForWidth());
        // Lets show() lay the section out without a window appearing.
        section.setAttribute(Qt::WA_DontShowOnScreen);
        // The height comes from heightForWidth, as a layout would give it.
        section.resize(width, section.heightForWidth(width));
        section.show();
        QApplication::processEvents();
        DSLabel* note = section.undividedNote();
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(note->isVisible());
        // A height of twice the one-line height means the note wraps at this width.
        EXPECT_GE(note->heightForWidth(note->width()), 2 * note->minimumSizeHint().height()) << "the note wraps";
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        // Nothing above it cuts it off either.
        const QRect shown = note->visibleRegion().boundingRect();
        // A visible region as tall as the note means no sibling or parent edge clips it.
        EXPECT_EQ(shown.height(), note->height());
    }
}

// The second block is null, so the body skips it.
TEST(PopoverBodyTest, StacksItsBlocksInOrderAndSkipsAnAbsentOne) {
    vantorel::testing::ensureApp();
    auto* bar = new QWidget;
    auto* groups = new QWidget;
    auto* footer = new QWidget;
    PopoverBody body(bar, nullptr, groups, footer);
    body.resize(296, 400);
    for (auto* w : {bar, groups, footer}) w->setFixedHeight(10);
    // Runs the layout now without showing the body.
    body.layout()->activate();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 296, 10));
    EXPECT_EQ(groups->y(), 10 + PopoverBody::spacing);
    // Each present block is 10 high with spacing between blocks, so groups start at 10 + spacing
    // and the footer at 20 + 2 × spacing.
    EXPECT_EQ(footer->y(), 20 + 2 * PopoverBody::spacing);
    EXPECT_EQ(body.card(), nullptr);
}
