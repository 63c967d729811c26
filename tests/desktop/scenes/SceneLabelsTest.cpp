/*
 * Checks that the labels of every scene draw inside their own rectangles. Each scene name from
 * Scene::all() becomes one test case, which builds that scene's widget and renders it through
 * SceneRenderer::render, collecting LabelOverflow records and failing once per record. The suite
 * setup prepares the application and calls useAppearance(false) before any case runs. Teardown
 * goes back to the first font and text size 0, so later suites start from those settings. A second
 * test builds a scene with two deliberately cramped labels to prove that the check reports both.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cctype>
#include <string>
#include <vector>

#include "SceneRenderer.h"
#include "Scenes.h"
#include "core/design/DSText.h"
#include "desktop/design/DSLabel.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

// The names are gathered when the parameterised suite is instantiated, which happens before
// SetUpTestSuite runs, so Scene::all() must work without that setup.
std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const auto& scene : Scene::all()) names.push_back(scene.name.toStdString());
    return names;
}

class SceneLabels : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        vantorel::testing::ensureApp();
        SceneRenderer::prepareApplication();
        SceneRenderer::useAppearance(false);
    }
    static void TearDownTestSuite() {
        SceneRenderer::useFont(SceneRenderer::fonts().front());
        SceneRenderer::useTextSize(0);
    }
};

} // namespace

// Every label of every picture the screenshot tool makes draws its text
// inside its rectangle, in each interface font and at each pixel ratio the
// pictures are made at, and for the popover and the statistics window at
// each interface font size, measured as the label paints.
TEST_P(SceneLabels, EveryLabelDrawsInsideItsRectangle) {
    const QString name = QString::fromStdString(GetParam());
    // The lambda turns every overflow into a non-fatal failure tagged with `where`, so a single
    // render reports all bad labels instead of stopping at the first. A tag reads like "@2x" or
    // "13 pt", and each failure shows the drawn size beside the rectangle's size.
    const auto check = [](QWidget& widget, int ratio, const std::string& where) {
        std::vector<LabelOverflow> overflows;
        SceneRenderer::render(widget, ratio, &overflows);
        for (const auto& o : overflows)
            ADD_FAILURE() << where << ": \"" << o.text.toStdString() << "\" draws " << o.drawn.width() << " x "
                          << o.drawn.height() << " in " << o.size.width() << " x " << o.size.height();
    };
    for (const auto& scene : Scene::all()) {
        // Each case checks only the scene whose name matches its parameter; if two scenes shared a
        // name, both would be checked in both cases.
        if (scene.name != name) continue;
        for (const auto& font : SceneRenderer::fonts()) {
            SCOPED_TRACE(font.family.toStdString());
            ASSERT_TRUE(SceneRenderer::useFont(font)) << "scripts/install-deps.sh installs the fonts";
            // The size is set back to 0 before building, so each font's ratio pass does not
            // inherit the last size from the previous font's text-size loop.
            SceneRenderer::useTextSize(0);
            const auto widget = SceneRenderer::build(scene);
            // The same built widget is rendered once at ratio 1 and once at ratio 2.
            for (const int ratio : {1, 2}) check(*widget, ratio, "@" + std::to_string(ratio) + "x");
            // Only scenes for which followsTextSize returns true get the pass over every interface
            // text size.
            if (!SceneRenderer::followsTextSize(scene)) continue;
            for (const int points : SceneRenderer::textSizes()) {
                SceneRenderer::useTextSize(points);
                // A new widget is built after each useTextSize call and rendered at ratio 1 only.
                check(*SceneRenderer::build(scene), 1, std::to_string(points) + " pt");
            }
            SceneRenderer::useTextSize(0);
        }
    }
}

// Each test name is the scene name with every non-alphanumeric character changed to '_', so "Stats
// window" becomes "Stats_window". Two names that differ only in such characters would produce the
// same test name.
INSTANTIATE_TEST_SUITE_P(EveryScene, SceneLabels, ::testing::ValuesIn(sceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string id;
                             for (const char c : info.param) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return id;
                         });

// The check itself: a label squeezed below one character, or cut to fewer
// lines than its text wraps to, is reported.
TEST(SceneLabelCheck, ReportsALabelDrawnOutsideItsRectangle) {
    vantorel::testing::ensureApp();
    // The factory makes a 200×40 root holding two labels: "W" squeezed into a 3-pixel-wide
    // rectangle, and a sentence that wraps at 120 pixels in a rectangle only 16 pixels high.
    Scene squeezed{QStringLiteral("squeezed"), 200, [] {
                       auto* root = new QWidget;
                       auto* narrow = new DSLabel(QStringLiteral("W"), DSText::body, DSColor::textPrimary, root);
                       narrow->setGeometry(0, 0, 3, 16);
                       auto* low = new DSLabel(QStringLiteral("A sentence that wraps onto a second line"),
                                               DSText::body, DSColor::textPrimary, root);
                       low->setGeometry(0, 20, 120, 16);
                       root->setMinimumSize(200, 40);
                       return root;
                   }};
    const auto widget = SceneRenderer::build(squeezed);
    std::vector<LabelOverflow> overflows;
    SceneRenderer::render(*widget, 1, &overflows);
    // Exactly two overflows are expected, in the order the labels were created. The first comes
    // from the narrow label, drawn wider than 3; the second comes from the low one, drawn taller
    // than 16.
    ASSERT_EQ(overflows.size(), 2u);
    EXPECT_EQ(overflows[0].text, QStringLiteral("W"));
    EXPECT_GT(overflows[0].drawn.width(), 3);
    EXPECT_GT(overflows[1].drawn.height(), 16);
}
