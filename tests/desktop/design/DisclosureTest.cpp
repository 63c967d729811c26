/*
 * Tests for the disclosure group and section widgets. They check how a group marks the joins of
 * its head and content lists, and how a section expands from a click on its header. They also
 * check that sliding content stays under the header while the section animates, that a long title
 * is cut to one line, and that a header of the caller's own is sized by its width. Each test shows
 * and resizes its section before it measures anything, and it calls settle after a toggle before
 * it compares final heights.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <memory>

#include "core/design/DSText.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSDisclosureGroupView.h"
#include "desktop/design/DSDisclosureSectionView.h"
#include "desktop/design/DSLabel.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

class Disclosure : public ::testing::Test {
protected:
    // Runs before every test, ahead of any widget being built.
    void SetUp() override { ensureApp(); }

    // The row factory turns index i into a row titled "Row i". The caller gets the raw pointer and
    // passes it on to a group or section.
    static DSAppListView* list(int count) {
        return new DSAppListView(count, [](int i) { return new DSAppRowView({.title = "Row " + std::to_string(i)}); });
    }
    // Until the section's animation has ended, however slow the machine.
    static void settle(const DSDisclosureSectionView& section) {
        // findChild gives the first QVariantAnimation under the section, or null. With null the
        // loop below is skipped and settle returns at once.
        const auto* animation = section.findChild<QVariantAnimation*>();
        QElapsedTimer timer;
        timer.start();
        // Each processEvents call runs for at most 20 ms so the animation's timer can advance. The
        // 10000 ms cap ends the wait even if the animation never stops, so a stuck animation
        // cannot hang the test run.
        while (animation && animation->state() != QAbstractAnimation::Stopped && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static void click(QWidget* w, QPoint at) {
        // The press carries LeftButton both as the button and as the buttons held. The release
        // carries NoButton as the buttons held, because none is down after it. Both events use the
        // same local point, and its global position comes from mapToGlobal.
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers the event synchronously, so any toggle has already happened when
        // click returns.
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
};

} // namespace

TEST_F(Disclosure, GroupJoinsTheHeadOnlyWhileAttachedAndTheContentAlways) {
    struct Row {
        bool attached;
        bool hasContent;
        DSListJoin head;
    };
    // A detached group leaves the head at none. An attached group marks it below, whether or not
    // there is content. Content, when present, is always marked above.
    const Row rows[] = {{false, true, DSListJoin::none}, {true, true, DSListJoin::below}, {true, false, DSListJoin::below}};
    for (const auto& r : rows) {
        auto* head = list(1);
        auto* content = r.hasContent ? list(2) : nullptr;
        DSDisclosureGroupView group(r.attached, head, content);
        // Streaming r.attached into the failure message tells which table row failed.
        EXPECT_EQ(head->model().join, r.head) << r.attached;
        if (content) {
            EXPECT_EQ(content->model().join, DSListJoin::above) << "marked above whatever the head says";
        }
    }
    auto* head = list(1);
    // The group starts detached, so the check below shows that setAttached updates the head's join
    // after construction as well.
    DSDisclosureGroupView group(false, head, list(1));
    group.setAttached(true);
    EXPECT_EQ(head->model().join, DSListJoin::below);
}

TEST_F(Disclosure, SectionOpensFromAClickAnywhereOnItsHeader) {
    auto* content = list(3);
    DSDisclosureSectionView section("Hidden apps", false, content);
    // The section is sized to its size hint while collapsed, which makes it exactly as tall as its
    // header.
    section.resize(300, section.sizeHint().height());
    section.show();
    const int head = section.header()->height();
    EXPECT_EQ(section.height(), head) << "collapsed: the header alone";
    EXPECT_EQ(section.chevronAngle(), 0);

    bool reported = false;
    // The lambda captures reported by reference. This is sound here because the section, and with
    // it the connection, lives no longer than this test.
    QObject::connect(&section, &DSDisclosureSectionView::expandedChanged, [&](bool v) { reported = v; });
    // The empty space right of the title.
    click(section.header(), QPoint(section.header()->width() - 20, head / 2));
    // isExpanded changes at once, while the height and the chevron only reach their final values
    // once the animation ends. That is why settle comes before the geometry checks.
    EXPECT_TRUE(section.isExpanded());
    EXPECT_TRUE(reported);
    settle(section);
    EXPECT_EQ(section.chevronAngle(), 90);
    EXPECT_EQ(section.height(), head + content->sizeHint().height());
    // Once expanded, the content's top edge, in section coordinates, lies exactly at the header's
    // bottom.
    EXPECT_EQ(content->mapTo(&section, QPoint(0, 0)).y(), head);

    // A second click, this time in the middle of the header, collapses the section again.
    click(section.header(), QPoint(section.header()->width() / 2, head / 2));
    EXPECT_FALSE(section.isExpanded());
    settle(section);
    EXPECT_EQ(section.height(), head);
}

TEST_F(Disclosure, SlidingContentStaysInsideTheSection) {
    auto* content = list(4);
    DSDisclosureSectionView section("Hidden apps", false, content);
    section.resize(300, section.sizeHint().height());
    section.show();
    // setExpanded starts the animation. It is paused below so that the test drives every frame
    // itself.
    section.setExpanded(true);
    const int full = content->sizeHint().height();
    const int head = section.header()->height();
    // Step the animation through its frames ourselves, so every frame is
    // looked at whatever the machine's load.
    auto* animation = section.findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    animation->pause();
    int frames = 0;
    // The loop steps in 10 ms increments from 0 up to and including the duration. The last step
    // therefore leaves the animation at its end.
    for (int t = 0; t <= animation->duration(); t += 10) {
        animation->setCurrentTime(t);
        QApplication::processEvents();
        const double p = section.progress();
        // Frames at progress 0 or 1 are the resting states, so only the frames in between are
        // checked.
        if (p <= 0 || p >= 1) continue;
        ++frames;
        // What shows is the viewport under the header; the content above it
        // is cut off by the viewport, never drawn over the header.
        QWidget* viewport = content->parentWidget();
        EXPECT_EQ(viewport->geometry().top(), head);
        EXPECT_LE(viewport->geometry().bottom(), section.height() - 1);
        // A frame close to the end may already show it all once rounded.
        EXPECT_LE(viewport->height(), full);
        // The content's bottom stays at the viewport's bottom, so its top lies above the viewport
        // and is clipped while the section opens.
        EXPECT_EQ(content->geometry().bottom(), viewport->height() - 1) << "its lower edge slides down with the opening";
    }
    // Without at least one frame in between, the checks in the loop would have tested nothing.
    EXPECT_GT(frames, 0);
    // The final setCurrentTime equals the duration, so progress has to be exactly 1.
    EXPECT_EQ(section.progress(), 1);
}

TEST_F(Disclosure, LongTitleStaysOnOneLine) {
    // The sentence is repeated three times, far longer than a 220 px header can hold.
    DSDisclosureSectionView section(QString("Applications hidden from the list of what used the battery, ").repeated(3),
                                    true, list(1));
    section.resize(220, section.sizeHint().height());
    section.show();
    QApplication::processEvents();
    // The title is laid out at the label's own width. A single line ending in U+2026, the
    // horizontal ellipsis, shows that the text was cut rather than wrapped.
    const auto lines = section.titleLabel()->lines(section.titleLabel()->width());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
    // At least 12 px are left between the title's right edge and the header's edge.
    EXPECT_LE(section.titleLabel()->geometry().right(), section.header()->width() - 12);
    // The header stays 6 + 15 + 6 = 27 px tall, whatever the length of the title.
    EXPECT_EQ(section.header()->height(), 6 + 15 + 6);
}

TEST_F(Disclosure, AHeaderOfItsOwnGetsTheHeightItsWidthNeedsAndStillToggles) {
    // A header whose title wraps: its height depends on its width.
    auto* header = new QPushButton;
    auto* title = new DSLabel(QString("Why the figures on this page differ from the system's own, ").repeated(3),
                              DSText::body, DSColor::textPrimary, header);
    (new QVBoxLayout(header))->addWidget(title);
    header->layout()->setContentsMargins(0, 0, 0, 0);
    auto* content = list(2);
    DSDisclosureSectionView section(header, false, content);
    EXPECT_EQ(section.header(), header);
    // A header the caller supplies has no built-in title, so titleLabel returns null.
    EXPECT_EQ(section.titleLabel(), nullptr);
    section.show();

    int previous = 0;
    // Widths shrink from 600 to 300 to 150. After each resize, processEvents lets the layout run
    // before the header is measured.
    for (int width : {600, 300, 150}) {
        section.resize(width, section.height());
        QApplication::processEvents();
        const int needed = header->heightForWidth(width);
        // The header spans the section's full width, so its height must match heightForWidth at
        // that same width.
        EXPECT_EQ(section.header()->height(), needed) << width;
        EXPECT_EQ(section.height(), needed) << "collapsed: the header alone, at " << width;
        EXPECT_GT(needed, previous) << "narrower wraps onto more lines";
        previous = needed;
    }
    // click() emits clicked synchronously, so the section has already toggled on the next line.
    header->click();
    EXPECT_TRUE(section.isExpanded());
    settle(section);
    EXPECT_EQ(section.height(), header->height() + content->sizeHint().height());
    EXPECT_EQ(content->mapTo(&section, QPoint(0, 0)).y(), header->height());
}
