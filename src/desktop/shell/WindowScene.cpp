#include "desktop/shell/WindowScene.h"

#include <QEvent>
#include <QLayout>
#include <QWindow>

#include "desktop/shell/DockPresence.h"

namespace vantorel {

namespace {

// Runs `then` each time the watched window is hidden, while it still has its geometry.
class HideWatcher final : public QObject {
public:
    HideWatcher(QWidget* window, std::function<void(QWidget&)> then) : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous()) then_(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget&)> then_;
};

} // namespace

WindowScene::WindowScene(Declaration declaration, DockPresence& presence)
    : declaration_(std::move(declaration)), presence_(presence) {}

WindowScene::~WindowScene() {
    // Closed the ordinary way, so the window reports its leaving while the
    // services it reports to still exist.
    if (window_) {
        window_->close();
        delete window_.data();
    }
}

void WindowScene::open() {
    if (QWidget* open = window_.data()) {
        if (open->isMinimized()) open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
        open->show();
        // Already on screen: no appearance will bring it forward, so it is asked for here.
        presence_.activateApplication(open->windowHandle());
        return;
    }
    window_ = build();
    window_->show();
}

QWidget* WindowScene::build() {
    QWidget* window = declaration_.content ? declaration_.content() : new QWidget;
    window->setParent(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QString::fromStdString(declaration_.identifier));
    window->setWindowTitle(declaration_.title);
    if (!declaration_.defaultSize) {
        // The content's own limits are the window's.
        if (QLayout* layout = window->layout()) layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    }
    if (!lastGeometry_.isEmpty())
        window->restoreGeometry(lastGeometry_);
    else if (declaration_.defaultSize)
        window->resize(*declaration_.defaultSize);
    new HideWatcher(window, [this](QWidget& w) { lastGeometry_ = w.saveGeometry(); });
    presence_.track(*window);
    return window;
}

} // namespace vantorel
