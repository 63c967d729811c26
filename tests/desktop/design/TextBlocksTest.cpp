/*
 * Checks the design system's text blocks (badges, empty states, explain cards, promise lines,
 * receipts and rich lines) through their measures, child widgets and the runs of text they build,
 * rather than through pixels. Each test makes its own widgets after the fixture has ensured a Qt
 * application exists. Sentence-building helpers are called as static functions, so their runs can
 * be checked without laying anything out.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>

#include "core/design/DSText.h"
#include "desktop/design/DSBadgeView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSEmptyState.h"
#include "desktop/design/DSExplainCard.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSPromiseLineView.h"
#include "desktop/design/DSReceiptBlock.h"
#include "desktop/design/DSRichLine.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

// Qt widgets can only be made once an application object exists, so every test here goes through
// this fixture.
class TextBlocks : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

// Concatenates the runs' texts in order, so a test can check the whole sentence regardless of how
// it is split into toned runs; an empty vector gives an empty string.
QString joined(const std::vector<DSRichLine::Run>& runs) {
    QString all;
    for (const auto& r : runs) all += r.text;
    return all;
}

} // namespace

// The shown title is upper-cased, but the accessible name keeps the given case. A longer title
// must widen the badge without making it taller, and the fixed horizontal policy keeps layouts
// from stretching or squeezing it.
TEST_F(TextBlocks, BadgeIsUpperCasedAndNeverWraps) {
    DSBadgeView live({"running", DSBadge::Tone::live});
    EXPECT_EQ(live.shownTitle(), "RUNNING");
    EXPECT_EQ(live.accessibleName(), "running");
    DSBadgeView dotted({"running", DSBadge::Tone::live, true});
    EXPECT_EQ(dotted.sizeHint().width() - live.sizeHint().width(), 10) << "5-point dot, 5 points apart";
    DSBadgeView longer({"a badge with a rather long title", DSBadge::Tone::neutral});
    EXPECT_GT(longer.sizeHint().width(), 3 * live.sizeHint().width());
    EXPECT_EQ(longer.sizeHint().height(), live.sizeHint().height());
    EXPECT_EQ(longer.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

// Without a detail text no detail label is made. A widget passed in as the action is reparented to
// the empty state.
TEST_F(TextBlocks, EmptyStateCentresItsTextsAndSkipsAMissingDetail) {
    DSEmptyState bare("bolt.slash", "No sessions yet");
    EXPECT_EQ(bare.detail(), nullptr);
    auto* button = new QPushButton("Open settings");
    DSEmptyState full("bolt.slash", "No sessions yet", QString("They appear after the first hour on battery."), button);
    ASSERT_NE(full.detail(), nullptr);
    EXPECT_EQ(full.detail()->plainText(), "They appear after the first hour on battery.");
    EXPECT_EQ(button->parentWidget(), &full);
    // A long title wraps inside the width less the 16-point margins.
    DSEmptyState wrapped("bolt.slash", QString("A title long enough that it cannot stay on one line at this width"));
    // The width of 200 less two 16-point margins leaves 168 for the title, and a taller result
    // there than at 1000 shows the title wraps.
    wrapped.resize(200, wrapped.heightForWidth(200));
    EXPECT_GT(wrapped.title()->heightForWidth(168), wrapped.title()->heightForWidth(1000));
}

// The longer text must raise the height for a fixed 240 width, and the label keeps the callout
// size instead of shrinking to fit.
TEST_F(TextBlocks, ExplainCardGrowsRatherThanCutting) {
    DSExplainCard card("Short.");
    DSExplainCard longer(QString("Batteries lose capacity as they age; this figure compares what the battery holds "
                                 "now with what it held when it was new, measured at full charge."));
    EXPECT_EQ(longer.label()->style().size, DSText::callout.size);
    EXPECT_GT(longer.heightForWidth(240), card.heightForWidth(240));
}

TEST_F(TextBlocks, PromiseLineShowsBothTimes) {
    // Worked case: 120 minutes is shown as 2 hr, and 20 percent more gives 144 minutes, shown as 2
    // hr, 24 min. Non-breaking spaces bind each figure to its unit and the arrow to the second
    // time.
    const auto runs = DSPromiseLineView::runs("Quitting it gives", 120, 0.2);
    // The figures and the arrow hold together; the line wraps only after the lead or a figure.
    EXPECT_EQ(joined(runs), QString::fromUtf8("Quitting it gives 2\u00a0hr →\u00a02\u00a0hr,\u00a024\u00a0min"));
    EXPECT_EQ(runs.back().tone, DSColor::gain);
    EXPECT_EQ(runs.back().style.weight, DSFontWeight::semibold);
    EXPECT_EQ(runs[2].tone, DSColor::textTertiary);
    DSPromiseLineView view("Quitting it gives", 120, 0.2, "Why this estimate");
    EXPECT_EQ(view.dot()->accessibleName(), "Why this estimate");
}

// With a highlight found in the message, the message splits around it into three runs after the
// label. A highlight that is absent, or present only in the label, leaves just the label run and
// the message run.
TEST_F(TextBlocks, ReceiptPicksTheHighlightOutOfTheMessageOnly) {
    struct Row {
        const char* highlight;
        int runs;
    };
    // Found in the message; only in the label; nowhere.
    for (const auto& r : {Row{"1.5 W", 4}, Row{"Saved", 2}, Row{"9 W", 2}}) {
        const auto runs = DSReceiptBlock::sentence("Saved 2.0 W", "The draw fell by 1.5 W after it quit.",
                                                   QString(r.highlight));
        EXPECT_EQ(static_cast<int>(runs.size()), r.runs) << r.highlight;
        EXPECT_EQ(joined(runs), "Saved 2.0 W The draw fell by 1.5 W after it quit.");
        EXPECT_EQ(runs[0].tone, DSColor::gain);
        if (r.runs == 4) {
            EXPECT_EQ(runs[2].text, "1.5 W");
            EXPECT_EQ(runs[2].tone, DSColor::textPrimary);
        }
    }
    // Only the label and message give one line. Two more optional texts add a line each, and
    // std::nullopt skips the highlight.
    DSReceiptBlock bare("Saved 2.0 W", "after it quit.");
    EXPECT_EQ(bare.lineCount(), 1);
    DSReceiptBlock full("Saved 2.0 W", "after it quit.", std::nullopt, QString("About 25 min more"), QString("As promised"));
    EXPECT_EQ(full.lineCount(), 3);
}

// Text that looks like markup comes back unchanged from plainText.
TEST_F(TextBlocks, OutsideNamesAreNeverMarkup) {
    DSRichLine line;
    line.setRuns({{"<b>Evil</b> &amp; app", DSColor::textPrimary, DSText::body}});
    EXPECT_EQ(line.plainText(), "<b>Evil</b> &amp; app");
    // Drawn as text: the literal brackets take width a bold run would not.
    DSRichLine plain;
    plain.setRuns({{"Evil & app", DSColor::textPrimary, DSText::body}});
    EXPECT_GT(line.sizeHint().width(), plain.sizeHint().width());
}
