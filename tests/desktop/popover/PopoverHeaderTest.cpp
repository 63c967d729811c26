/*
 * Tests the popover header, the gear menu and firstFit. battery() builds a full header model with
 * three tail alternatives from longest to shortest, a statement needing attention and two facts.
 * The tests resize the header to see which tail is shown, swap models with setModel to see
 * optional rows appear and vanish, and show the header to watch the facts row fade. entries
 * flattens a QMenu into its texts, with a dash for each separator, so the menu order compares as
 * one list.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QMenu>

#include "core/design/FirstFit.h"
#include "core/text/Strings.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSValue.h"
#include "desktop/popover/GearMenu.h"
#include "desktop/popover/PopoverHeader.h"
#include "desktop/popover/ScreenFade.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

PopoverHeaderModel battery() {
    PopoverHeaderModel m;
    m.hero = "64";
    m.heroUnit = "%";
    m.heroCountsDown = true;
    using R = DSValueRole;
    // Ordered longest first; shownTail() is an index into this list.
    m.heroTails = {
        {{"3 hr 10 min", R::answer}, {" left at this pace, on battery since morning", R::context}},
        {{"3 hr 10 min", R::answer}, {" left", R::context}},
        {{"3:10", R::answer}},
    };
    m.statement = "Draining faster than usual";
    m.statementNeedsAttention = true;
    m.facts = {{"On battery 2 hr", 0}, {"Used 31%", 1}};
    return m;
}

QStringList entries(QMenu& menu) {
    QStringList out;
    // Separators become an em dash so they keep their place in the compared list.
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

} // namespace

TEST(FirstFit, PicksTheFirstThatFitsElseTheLast) {
    const struct {
        std::vector<double> widths;
        double room;
        std::optional<std::size_t> pick;
    } cases[] = {
        {{}, 100, std::nullopt},    {{120, 80, 30}, 100, 1}, {{120, 80, 30}, 200, 0},
        {{120, 80, 30}, 10, 2},     {{50}, 50, 0},
    };
    // For widths 120, 80, 30 and room 100, the first fit is 80 at index 1. With room 10 none fits,
    // so the last, index 2, is picked. A width equal to the room fits, and no widths gives no
    // pick.
    for (const auto& c : cases) EXPECT_EQ(firstFit(c.widths, c.room), c.pick) << c.room;
}

TEST(PopoverHeader, ShowsTheLongestTailThatFitsAndTheRowsTheModelHas) {
    ensureApp();
    PopoverHeader header(battery(), {});
    // At 320 wide the longest tail is too wide beside the hero, so the second is shown.
    header.resize(320, header.sizeHint().height());
    EXPECT_EQ(header.hero().config().number, QStringLiteral("64"));
    EXPECT_EQ(header.hero().config().unit, QStringLiteral("%"));
    EXPECT_FALSE(header.hero().config().tint.has_value());
    EXPECT_EQ(header.shownTail(), 1u) << "the longest does not fit beside the hero";
    EXPECT_EQ(header.tailText(), QStringLiteral("3 hr 10 min left"));
    ASSERT_NE(header.statement(), nullptr);
    // statementNeedsAttention shows as the attention tone.
    EXPECT_EQ(header.statement()->tone(), DSColor::attention);
    ASSERT_NE(header.facts(), nullptr);
    // The facts join with a middle dot in one label.
    EXPECT_EQ(header.facts()->text(), QStringLiteral("On battery 2 hr · Used 31%"));

    // Too narrow for any: the last alternative, unwrapped.
    header.resize(140, header.height());
    EXPECT_EQ(header.shownTail(), 2u);
}

TEST(PopoverHeader, APlaceholderHeroHasNoUnitAndWithoutRowsTheHeaderIsTheHeroRowAlone) {
    ensureApp();
    // The reading placeholder draws a dash hero in the tertiary tint, with no tail, and has a
    // statement but no facts row.
    auto m = PopoverHeaderModel::reading();
    m.heroUnit = "%"; // a unit on a placeholder is not drawn
    PopoverHeader header(m, {});
    EXPECT_EQ(header.hero().config().number, QStringLiteral("—"));
    EXPECT_FALSE(header.hero().config().unit.has_value());
    EXPECT_EQ(header.hero().config().tint, DSColor::textTertiary);
    EXPECT_FALSE(header.shownTail().has_value());
    ASSERT_NE(header.statement(), nullptr);
    EXPECT_EQ(header.facts(), nullptr);

    PopoverHeaderModel bare;
    bare.hero = "80";
    bare.heroUnit = "%";
    // A model with only a hero drops both optional rows.
    header.setModel(bare);
    EXPECT_EQ(header.statement(), nullptr);
    EXPECT_EQ(header.facts(), nullptr);
    const int heroOnly = header.sizeHint().height();
    header.setModel(battery());
    // Adding the rows back makes the header taller than the hero row alone.
    EXPECT_GT(header.sizeHint().height(), heroOnly);
    // The same outer padding: 9 above and 11 below the hero row of 2 + 26.
    EXPECT_GE(heroOnly, 9 + 2 + 26 + 11);
}

TEST(GearMenu, ListsItsEntriesAndShowsUpdatesOnlyWithAnUpdateService) {
    ensureApp();
    const QString settings = QString::fromStdString(Strings::menuSettings());
    const QString updates = QString::fromStdString(Strings::menuCheckUpdates());
    const QString contact = QString::fromStdString(Strings::settingsContactTitle());
    const QString quit = QString::fromStdString(Strings::menuQuit());

    int opened = 0, checked = 0, quits = 0;
    // Without checkForUpdates there is no updates entry. The contact entry, and a separator before
    // quit, are there either way.
    GearMenu without({.openSettings = [&] { ++opened; }, .quit = [&] { ++quits; }});
    EXPECT_EQ(entries(without.menu()), (QStringList{settings, contact, QStringLiteral("—"), quit}));
    EXPECT_EQ(without.accessibleName(), settings);

    GearMenu with({.openSettings = [&] { ++opened; }, .checkForUpdates = [&] { ++checked; }, .quit = [&] { ++quits; }});
    EXPECT_EQ(entries(with.menu()), (QStringList{settings, updates, contact, QStringLiteral("—"), quit}));
    // Contact is skipped; each other entry calls its own handler once.
    for (QAction* a : with.menu().actions())
        if (a->text() != contact && !a->isSeparator()) a->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(quits, 1);
}

TEST(GearMenu, AnAddressThatIsNoMailLinkOpensNothing) {
    ensureApp();
    // Each of these is refused, including an empty string and a bare scheme.
    for (const char* bad : {"", "not an address", "mailto:", "https://example.org"})
        EXPECT_FALSE(GearMenu::writeToUs(QString::fromLatin1(bad))) << bad;
}

// On screen, the facts row fades in when it comes and out when it goes; off
// screen it just appears.
TEST(PopoverHeader, TheFactsRowComesAndGoesWithAnOpacityTransition) {
    ensureApp();
    PopoverHeaderModel bare;
    bare.hero = "80";
    bare.heroUnit = "%";
    PopoverHeader header(bare, {});
    // Changed while never shown, the facts row appears with no effect attached.
    header.setModel(battery());
    EXPECT_EQ(header.facts()->graphicsEffect(), nullptr) << "not on screen: no transition";

    // Back to the bare model, then shown and laid out, so the next change happens on screen.
    header.setModel(bare);
    header.resize(320, header.sizeHint().height());
    header.show();
    QApplication::processEvents();
    header.setModel(battery());
    ASSERT_NE(header.facts(), nullptr);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(header.facts()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(effect->opacity(), 0.5) << "starts transparent";
    QElapsedTimer timer;
    timer.start();
    while (header.facts()->graphicsEffect() && timer.elapsed() < 5000) QApplication::processEvents();
    EXPECT_EQ(header.facts()->graphicsEffect(), nullptr) << "the transition ends on the plain row";

    header.setModel(bare);
    // The facts row is gone at once.
    EXPECT_EQ(header.facts(), nullptr);
    EXPECT_NE(header.findChild<ScreenFade*>(), nullptr) << "the row that left fades out over the header";
}
