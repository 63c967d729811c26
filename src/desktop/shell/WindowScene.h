#pragma once

#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class DockPresence;

// One window of the program, opened by its identifier: there is never more
// than one, and opening it while it is open brings it back. The window exists
// only while it is open; closing it deletes it, and the next opening builds
// it afresh where the last one was left. Main thread only.
class WindowScene {
public:
    struct Declaration {
        std::string identifier;
        QString title;
        // The first opening's size; none: the content decides its own size
        // and the window cannot be resized beyond its content's limits.
        std::optional<QSize> defaultSize{};
        // Builds the window's content, which becomes the window itself.
        std::function<QWidget*()> content;
    };

    WindowScene(Declaration declaration, DockPresence& presence);
    ~WindowScene();
    WindowScene(const WindowScene&) = delete;
    WindowScene& operator=(const WindowScene&) = delete;

    const std::string& identifier() const { return declaration_.identifier; }
    // Shows the window, built now when it is not open, else raised as it is.
    void open();
    // The open window; none while closed.
    QWidget* window() const { return window_.data(); }

private:
    QWidget* build();

    Declaration declaration_;
    DockPresence& presence_;
    QPointer<QWidget> window_;
    // Where the last window was left, for the next opening in this run.
    QByteArray lastGeometry_;
};

} // namespace vantorel
