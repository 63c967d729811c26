/*
 * Tests the detail pages the statistics window opens: the night page's split bar and shortened
 * cause list, the session page's power profile and composition, the crossfade between pages, the
 * painting of journal rows, and that every symbol name produced by the view models can be drawn.
 * The fixture builds a StatsWindow over a real StatsModel and StatsNavigation with a manual clock
 * and executors, records methodology topics opened through its hook, and gives it a snapshot of
 * chosen sessions. Tests then select a night or session through the navigation and look up the
 * rebuilt page's widgets by object name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include <fstream>
#include <QScrollArea>
#include <QVariantAnimation>

#include "core/viewmodel/GapRow.h"
#include "core/viewmodel/NightPage.h"
#include "core/viewmodel/SessionPage.h"
#include "core/viewmodel/StatsModel.h"
#include "core/viewmodel/StatsNavigation.h"
#include "core/store/StoreTestSupport.h"
#include "core/viewmodel/StatsTestSupport.h"
#include "desktop/design/DSBadgeView.h"
#include "desktop/design/DSBarChartView.h"
#include "desktop/design/DSBarLegendView.h"
#include "desktop/design/DSExpandLink.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSInlineEmpty.h"
#include "desktop/design/DSSplitBarView.h"
#include "desktop/design/DSWindowListView.h"
#include "desktop/design/DSWindowRowView.h"
#include "core/design/DSMotion.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/stats/PageCrossfade.h"
#include "desktop/stats/StatsWindow.h"
#include "desktop/stats/JournalListView.h"
#include "desktop/platform/AppIconCache.h"
#include "desktop/design/DSTypography.h"
#include "core/design/DSText.h"
#include "core/viewmodel/HistoryTab.h"
#include "support/QtTestApp.h"

namespace vantorel {
namespace {

using stats_test::utc;
using vantorel::testing::ensureApp;

const Instant kDetailNow = utc("2025-03-12T12:00:00Z");

struct StatsDetailPagesTest : ::testing::Test {
    // US English in the Berlin zone formats the durations and times that the legend and journal
    // assertions compare.
    ScopedLocale pinned{LocaleContext("en_US", "Europe/Berlin")};
    ManualClock clock{kDetailNow};
    std::shared_ptr<AppDatabase> db = stats_test::memoryStore(clock);
    ManualExecutor queue, main;
    StatsModel stats{*db, queue, main, clock, nullptr, {}};
    StatsNavigation navigation{stats, nullptr};
    // Topics handed to the openMethodology hook, in the order info controls opened them.
    std::vector<MethodologyTopic> opened;

    void SetUp() override { ensureApp(); }

    // Builds a window whose only hook records methodology topics, then delivers a snapshot with
    // the given sessions and running id, so a page already exists on return.
    std::unique_ptr<StatsWindow> window(std::vector<SessionSummary> sessions = {},
                                        std::optional<std::string> running = {}) {
        StatsWindow::Hooks hooks;
        hooks.openMethodology = [this](MethodologyTopic t) { opened.push_back(t); };
        auto w = std::make_unique<StatsWindow>(navigation, hooks);
        StatsSnapshot snapshot;
        snapshot.now = kDetailNow;
        snapshot.sessions = std::move(sessions);
        snapshot.runningSessionID = std::move(running);
        w->setSnapshot(snapshot);
        return w;
    }
};

// The gap runs from 22:40 to 06:00 UTC, 26400 seconds, matching spanSeconds; 25200 seconds asleep
// and 60 awake make the "Asleep 7 hr" and "1 min" legend. Each of the `causes` causes is a single
// 12-second network wake.
SelectedNight nightWith(int causes) {
    SelectedNight night;
    night.gap.startedAt = utc("2025-03-11T22:40:00Z");
    night.gap.endedAt = utc("2025-03-12T06:00:00Z");
    night.gap.startChargePercent = 80;
    night.gap.endChargePercent = 78;
    night.summary.wakeCount = causes;
    night.summary.awakeSeconds = 60;
    night.summary.sleptSeconds = 25200;
    night.summary.spanSeconds = 26400;
    for (int i = 0; i < causes; ++i)
        night.summary.causes.push_back({.reason = SleepEpisode::WakeReason::network, .count = 1, .seconds = 12, .requester = std::nullopt});
    return night;
}

// Returns -1 when the named list is absent, so a missing list fails a count comparison instead of
// dereferencing null.
int listCount(QWidget* page, const char* name) {
    auto* list = page->findChild<DSWindowListView*>(QString::fromLatin1(name));
    return list ? list->count() : -1;
}

// Five causes show three rows and an expand link; expanding keeps the same route and shows all
// five.
TEST_F(StatsDetailPagesTest, NightPageSplitsTheNightAndShortensLongCauseLists) {
    auto w = window();
    const auto night = nightWith(5);
    navigation.setSelectedNight(night);
    // The route id carries the gap's start instant in UTC form.
    ASSERT_EQ(w->routeID(), "night:2025-03-11T22:40:00Z");

    auto* bar = w->page()->findChild<DSSplitBarView*>("night-split");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->bar().segments, NightPage::segments(night.summary));
    // The split bar is drawn 6 points high.
    EXPECT_EQ(bar->bar().height, 6);
    auto* legend = w->page()->findChild<DSBarLegendView*>();
    ASSERT_TRUE(legend);
    EXPECT_TRUE(legend->plainText().contains(QStringLiteral("Asleep 7 hr")));
    EXPECT_TRUE(legend->plainText().contains(QStringLiteral("Wake-ups 1 min \u00B7 0.2% of that time"))) << legend->plainText().toStdString();

    EXPECT_EQ(listCount(w->page(), "night-causes"), 3);
    auto* more = w->page()->findChild<DSExpandLink*>();
    ASSERT_TRUE(more);
    more->click();
    EXPECT_EQ(w->routeID(), "night:2025-03-11T22:40:00Z");
    EXPECT_EQ(listCount(w->page(), "night-causes"), 5) << "expanded, every cause";

    // A new night starts collapsed; three causes need no link.
    navigation.setSelectedNight(std::nullopt);
    navigation.setSelectedNight(nightWith(3));
    EXPECT_EQ(listCount(w->page(), "night-causes"), 3);
    EXPECT_FALSE(w->page()->findChild<DSExpandLink*>());
}

// A one-hour session from 84% to 61% with 6.3 Wh, a four-step profile whose first and third steps
// are zero, one top application at a 0.62 share with an entry path, and a 0.3 baseline share.
SessionSummary profiled(std::string id) {
    auto s = stats_test::session(std::move(id), utc("2025-03-10T08:00:00Z"), utc("2025-03-10T09:00:00Z"), 3600);
    s.energyWh = 6.3;
    s.startChargePercent = 84;
    s.endChargePercent = 61;
    s.powerProfile = {0, 4.2, 0, 8.4};
    s.topApps = {{.name = "Editor", .iconPath = "/usr/share/applications/editor.desktop", .share = 0.62}};
    s.baselineShare = 0.3;
    return s;
}

// Session a, which is running, gets a chart, a badge, a two-row composition and an info control;
// session b, whose profile is all zeros and which has no applications, gets only the empty text.
TEST_F(StatsDetailPagesTest, SessionPageDrawsProfileAndComposition) {
    auto full = profiled("a");
    auto bare = profiled("b");
    bare.powerProfile = {0, 0};
    bare.topApps.clear();
    auto w = window({full, bare}, "a");

    navigation.selectedSessionID().set("a");
    auto* chart = w->page()->findChild<DSBarChartView*>("session-profile");
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->chart().bars.size(), 4u) << "the zero steps keep their places as empty columns";
    EXPECT_EQ(chart->chart().bars[0].apps, 0);
    EXPECT_EQ(chart->chart().bars[2].apps, 0);
    EXPECT_TRUE(w->page()->findChild<DSBadgeView*>()) << "the running session is marked";
    auto* list = w->page()->findChild<DSWindowListView*>("session-composition");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2) << "the application, then the baseline";
    auto* app = qobject_cast<DSWindowRowView*>(list->row(0));
    auto* rest = qobject_cast<DSWindowRowView*>(list->row(1));
    ASSERT_TRUE(app && rest);
    EXPECT_EQ(app->row().icon, DSAppIcon::bundle("/usr/share/applications/editor.desktop"));
    // The 0.62 share is shown as the whole percentage 62.
    EXPECT_EQ(app->row().value, "62");
    EXPECT_EQ(app->row().valueRole, DSValueRole::answer);
    EXPECT_EQ(rest->row().icon, DSAppIcon::symbol("macwindow"));
    EXPECT_EQ(rest->row().valueRole, DSValueRole::context) << "the leading application keeps the answer role";
    auto* info = w->page()->findChild<DSInfoDot*>();
    ASSERT_TRUE(info);
    // Only a release is sent, so the info control acts on release alone.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(info, &release);
    EXPECT_EQ(opened, std::vector{MethodologyTopic::sum});

    navigation.selectedSessionID().set("b");
    EXPECT_FALSE(w->page()->findChild<DSBarChartView*>()) << "a profile of zeros draws no chart";
    EXPECT_FALSE(w->page()->findChild<DSBadgeView*>());
    EXPECT_FALSE(w->page()->findChild<DSWindowListView*>("session-composition"));
    EXPECT_FALSE(w->page()->findChild<DSInfoDot*>());
    EXPECT_TRUE(w->page()->findChild<DSInlineEmpty*>()) << "the missing-breakdown text";
}

// Selecting a page lays a fade over the scroll area's viewport that starts fully opaque, passes
// clicks through, runs for the content motion's length and deletes itself at the end; only one
// fade exists at a time.
TEST_F(StatsDetailPagesTest, ANewPageFadesInOverTheLastOneAndLetsClicksThrough) {
    auto w = window({profiled("a")});
    // The window is shown without appearing on screen, so it has geometry and can make fades.
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    QApplication::processEvents();
    EXPECT_FALSE(w->findChild<PageCrossfade*>()) << "the first page simply appears";

    navigation.selectedSessionID().set("a");
    auto* fade = w->findChild<PageCrossfade*>("page-crossfade");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->opacity(), 1) << "the last page covers the first frame";
    EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(fade->geometry(), w->scrollArea()->viewport()->rect());

    // A second change while fading leaves one fade, not two.
    navigation.selectedSessionID().set(std::nullopt);
    ASSERT_EQ(w->findChildren<PageCrossfade*>().size(), 1u);
    fade = w->findChild<PageCrossfade*>();
    auto* motion = fade->findChild<QVariantAnimation*>();
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->duration(), DSAnimation::durationMs(DSMotion::content));
    motion->setCurrentTime(motion->duration() / 2);
    EXPECT_GT(fade->opacity(), 0);
    EXPECT_LT(fade->opacity(), 1);
    motion->setCurrentTime(motion->duration());
    // The fade removes itself through deferred deletion, so that queue must be flushed before it
    // is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->findChild<PageCrossfade*>()) << "gone once faded";

    // A rebuild of the same page does not fade.
    w->refresh();
    EXPECT_FALSE(w->findChild<PageCrossfade*>());
}

// Checks the painted pixels of journal rows: icons read from the entry off the paint path, the
// running badge beside the day label and the gap's symbol in the gap row.
TEST_F(StatsDetailPagesTest, JournalRowsPaintIconsBadgeAndGapSymbol) {
    // An application whose entry names a theme icon, drawn solid red.
    test::ScratchDir dir;
    const auto entry = dir.file("editor.desktop");
    std::ofstream(entry) << "[Desktop Entry]\nName=Editor\nIcon=journal-red\n";
    QPixmap red(32, 32);
    red.fill(Qt::red);
    ManualExecutor background, delivery;
    // Every icon name resolves to the solid red pixmap, so the red pixel counts below stand for
    // drawn icons.
    AppIconCache icons(background, delivery, [&](const QString&) { return QIcon(red); });

    auto running = profiled("now");
    // The session ended 30 seconds before now, and the view is told that "now" is the running id.
    running.startedAt = kDetailNow.addingSeconds(-1800);
    running.endedAt = kDetailNow.addingSeconds(-30);
    // Five paths to the same entry, of which the row keeps three.
    running.topAppPaths.assign(5, entry.string());
    running.topAppName = "Editor";
    auto plain = profiled("old");
    plain.topAppPaths.clear();
    plain.topAppName = "Editor";
    JournalListView view(nullptr, &icons);
    view.setJournal(HistoryTab::journal({running, plain}, true, {}), {}, std::string("now"), kDetailNow);
    view.resize(600, view.sizeHint().height());
    ASSERT_EQ(view.rowCount(), 3) << "the running session, the gap before it, the older session";
    EXPECT_TRUE(view.row(0).running);
    EXPECT_EQ(view.row(0).day, "Now");
    EXPECT_EQ(view.row(0).iconPaths.size(), 3u) << "three icons of five";
    EXPECT_TRUE(view.row(1).gap);

    // Renders the view into an image cleared to transparent, so any pixel with alpha counts as
    // ink.
    auto paint = [&] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    };
    auto count = [](const QImage& image, const QRect& box, auto&& test) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    // Anti-aliased edges fall outside these thresholds, which is why the bounds that follow allow
    // some slack.
    auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60 && qAlpha(c) > 200; };
    auto isInk = [](QRgb c) { return qAlpha(c) > 0; };
    const int h = JournalListView::rowHeight();
    const QRect firstRow(0, 0, 600, h), lastRow(0, 2 * h, 600, h);

    paint();
    EXPECT_EQ(background.pending(), 1u) << "the entry is read once, in the background, not while painting";
    // Runs both executors until neither ran anything, because a delivered icon may queue more
    // work.
    while (background.drain() + delivery.drain() > 0) {
    }
    const QImage image = paint();
    // Three 11-point icons side by side on the second line; none on a row without paths.
    EXPECT_GE(count(image, firstRow, isRed), 3 * 10 * 10);
    EXPECT_LE(count(image, firstRow, isRed), 3 * 12 * 12);
    EXPECT_EQ(count(image, lastRow, isRed), 0);
    // The gap's symbol before its title, and the running badge after the day.
    EXPECT_GT(count(image, QRect(12, h + 6, 10, h / 2 - 6), isInk), 5);
    const double dayWidth = QFontMetricsF(DSTypography::font(DSText::windowMetric)).horizontalAdvance("Now");
    // The badge starts 8 points after the "Now" label, which begins at x = 12.
    const int badgeX = 12 + static_cast<int>(dayWidth) + 8;
    EXPECT_GT(count(image, QRect(badgeX, 4, 30, h / 2 - 6), isInk), 40);
}

// Every symbol the journal, the night and the session name is one we draw.
TEST(StatsDetailSymbols, EveryNamedSymbolIsDrawn) {
    // Collects the symbol of every gap kind, every wake reason and every baseline row, including
    // the single row built from a baseline share with no parts, and checks that DSGlyph can draw
    // each one.
    std::vector<std::string> names;
    for (auto kind : {SessionGap::Kind::slept, SessionGap::Kind::charged, SessionGap::Kind::powerOff,
                      SessionGap::Kind::unmeasured}) {
        SessionGap gap;
        gap.kind = kind;
        names.push_back(GapRow::presentation(gap, std::nullopt, std::nullopt).symbol);
    }
    using Reason = SleepEpisode::WakeReason;
    for (auto reason : {Reason::network, Reason::maintenance, Reason::systemService, Reason::device, Reason::user,
                        Reason::other})
        names.push_back(NightPage::causeRow({.reason = reason, .count = 1, .seconds = 0, .requester = std::nullopt}).symbol);
    SessionSummary s;
    s.baselineParts = {{"hardware", 0.1}, {"unattributed-cpu", 0.1}, {"unattributed-gpu-ane", 0.1}};
    for (const auto& row : SessionPage::baselineRows(s)) names.push_back(row.symbol);
    s.baselineParts.clear();
    s.baselineShare = 0.2;
    // With the parts cleared but a 0.2 share set, front() relies on baselineRows still returning
    // at least one row.
    names.push_back(SessionPage::baselineRows(s).front().symbol);
    for (const auto& name : names) EXPECT_TRUE(DSGlyph::hasSymbol(QString::fromStdString(name))) << name;
}

} // namespace
} // namespace vantorel
