#include <gtest/gtest.h>

#include <QApplication>

#include <string>

#include "core/design/DSRecCard.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/design/DSWindowRowView.h"
#include "desktop/platform/PlainText.h"
#include "support/QtTestApp.h"
#include "support/ToolTipText.h"

using namespace vantorel;
using vantorel::testing::renderedToolTip;

namespace {

// Application names come from desktop entries and other processes, which
// anyone can name. Each of these would change what is drawn if Qt read it
// as markup (bold, an image, an entity).
const char* const kNames[] = {"<b>Bold</b> Editor", "<img src=x> Viewer", "Tom &amp; Jerry", "Plain  Player"};

void layOut(QWidget& w, int width) {
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    w.resize(width, w.heightForWidth(width) > 0 ? w.heightForWidth(width) : w.sizeHint().height());
}

class OutsideNames : public ::testing::Test {
protected:
    void SetUp() override { vantorel::testing::ensureApp(); }
};

TEST_F(OutsideNames, ShowAsTheyStandInRowsCardsAndTooltips) {
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const QString shown = QString::fromUtf8(name);
        const std::string title = "Quit " + std::string(name) + " to gain 40 min";

        DSWindowRowView window({.title = name, .value = "1.2", .unit = "W"}, [] {});
        layOut(window, 420);
        EXPECT_EQ(window.title()->lines(window.title()->width()), QStringList{shown});
        EXPECT_EQ(renderedToolTip(window.title()), name);

        DSAppRowView app({.title = name, .value = "1.2", .unit = "W"}, [] {});
        layOut(app, 420);
        EXPECT_EQ(app.titleLabel()->lines(app.titleLabel()->width()), QStringList{shown});
        EXPECT_EQ(renderedToolTip(app.titleLabel()), name);
        EXPECT_EQ(app.accessibleName(), shown);

        DSRecCardView card({.label = "Heavy", .title = title, .titleHighlight = "40 min"}, {});
        layOut(card, 420);
        EXPECT_EQ(card.titleLines().join(QString()), QString::fromStdString(title));
        EXPECT_EQ(renderedToolTip(card.titleText()), title);
    }
}

// The one helper: a name Qt would read as plain text is left alone; one it
// would read as markup is escaped, spaces kept; a markup body escapes all.
TEST(PlainText, ToolTipsAndMarkupBodiesKeepTheNameAsItStands) {
    EXPECT_EQ(PlainText::toolTip("Editor"), "Editor");
    EXPECT_EQ(PlainText::toolTip("Tom &amp; Jerry"), "Tom &amp; Jerry") << "no tag: Qt shows it as text";
    EXPECT_EQ(PlainText::toolTip("<b>A</b>  &"), "<p style='white-space:pre'>&lt;b&gt;A&lt;/b&gt;  &amp;</p>");
    EXPECT_EQ(PlainText::markup("<b>\"A\" & B</b>"), "&lt;b&gt;&quot;A&quot; &amp; B&lt;/b&gt;");
}

} // namespace
