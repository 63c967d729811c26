/*
 * Builds five scenes of the methodology view at the settings window's width. Each scene places one
 * view in a page column. The view is given an optional topic to open and the measured flag, and
 * for two scenes its limits block is opened. While the opening animation runs, the event loop is
 * pumped for 400 ms so the picture shows the block fully open.
 */
#include "MethodologyScenes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

#include "desktop/design/DSDisclosureSectionView.h"
#include "desktop/design/DSWindowPage.h"
#include "desktop/settings/MethodologyView.h"

namespace vantorel {
namespace {

// The settings window is 460 wide; its tab body adds the page margins.
constexpr int kWindowWidth = 460;

// topic is passed to the view, nullopt leaving every topic closed; measured is handed to the view
// unchanged; limitsOpen expands the limits block before returning.
QWidget* tab(std::optional<MethodologyTopic> topic, bool measured, bool limitsOpen) {
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    DSWindowPage::apply(column);
    auto* view = new MethodologyView(topic, measured);
    column->addWidget(view);
    if (limitsOpen) {
        view->limitsBlock()->setExpanded(true);
        // Let the opening slide finish before the picture is taken.
        QElapsedTimer timer;
        // Events are processed in 20 ms slices until 400 ms have passed, however many events
        // arrive.
        timer.start();
        while (timer.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return root;
}

} // namespace

// Each scene calls tab() afresh, so every picture starts from a new view.
std::vector<Scene> methodologyScenes() {
    return {
        {"methodology-closed", kWindowWidth, [] { return tab(std::nullopt, true, false); }},
        {"methodology-open-sent", kWindowWidth, [] { return tab(MethodologyTopic::sent, true, false); }},
        {"methodology-open-impact", kWindowWidth, [] { return tab(MethodologyTopic::impact, true, false); }},
        {"methodology-limits-measured", kWindowWidth, [] { return tab(std::nullopt, true, true); }},
        {"methodology-limits-unmeasured", kWindowWidth, [] { return tab(std::nullopt, false, true); }},
    };
}

} // namespace vantorel
