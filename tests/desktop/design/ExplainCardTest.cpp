#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include "desktop/design/DSExplainCard.h"
#include "desktop/design/DSLabel.h"
#include "support/QtTestApp.h"

using namespace vantorel;

// A long explanation in a narrow column wraps and the card grows with it,
// instead of keeping the height of one line and cutting the rest.
TEST(ExplainCard, WrappedTextGrowsTheCardInALayout) {
    vantorel::testing::ensureApp();

    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* card = new DSExplainCard("Days deeper than your usual mark are in orange. How much discharge depth affects "
                                   "wear is genuinely contested, and we will not promise a gain.",
                                   &page);
    column->addWidget(card);
    column->addStretch(1);
    page.resize(320, 400);
    page.show();
    QApplication::processEvents();

    const DSLabel* label = card->label();
    ASSERT_GT(label->lines(label->width()).size(), 1);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}
