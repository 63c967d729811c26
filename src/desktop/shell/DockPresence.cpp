/*
 * Counts the program's shown ordinary windows and switches the taskbar policy between accessory
 * and regular as that count leaves or reaches zero, reporting each real change through
 * policyChanged. track hooks a window's visibleChanged and destroyed signals into windowAppeared
 * and windowDisappeared, with a per-window flag so a window is counted at most once.
 * prepareForWindow sets regular at once and marks a pending activation, and the next
 * windowAppeared consumes it. bringForward then defers to a later event-loop turn, waits through
 * ExposureWaiter if the target is not yet exposed, and finally calls raise.
 */
#include "desktop/shell/DockPresence.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/support/Log.h"

namespace vantorel {

namespace {

// Waits for a window's first exposure, then runs once and goes away.
class ExposureWaiter final : public QObject {
public:
    // As the window's child, the waiter is destroyed with the window if that window goes before it
    // is ever exposed.
    ExposureWaiter(QWindow* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWindow*>(watched);
        // Clearing then_ first means expose events that arrive before deleteLater takes effect run
        // nothing.
        if (event->type() == QEvent::Expose && window->isExposed() && then_) {
            auto then = std::move(then_);
            then_ = nullptr;
            window->removeEventFilter(this);
            deleteLater();
            // After the window has handled its own exposure.
            QTimer::singleShot(0, window, std::move(then));
        }
        // The event is never consumed, so the window still handles its own Expose.
        return false;
    }

private:
    std::function<void()> then_;
};

// A window a person would call the program's window: not a popup, tooltip or panel.
bool isOrdinary(const QWindow* w) {
    const auto type = w->type();
    return type == Qt::Window || type == Qt::Dialog;
}

// Walks the top-level list from its end, so the last listed window that is visible and ordinary
// wins; null when there is none.
QWindow* newestVisibleWindow() {
    const auto windows = QGuiApplication::topLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isVisible() && isOrdinary(*it)) return *it;
    return nullptr;
}

} // namespace

DockPresence::DockPresence(QObject* parent) : QObject(parent) {}

const char* DockPresence::policyName(Policy policy) {
    return policy == Policy::regular ? "regular" : "accessory";
}

void DockPresence::prepareForWindow() {
    pendingActivation_ = true;
    setPolicy(Policy::regular);
}

void DockPresence::windowAppeared(QWindow* window) {
    // Counting happens before any raise, so the policy is already regular when the window is
    // brought forward; only the first appearance after prepareForWindow raises anything.
    ++openWindows_;
    apply();
    if (!pendingActivation_) return;
    pendingActivation_ = false;
    bringForward(window);
}

void DockPresence::windowDisappeared() {
    // Clamped so a surplus disappearance cannot go negative: 0 - 1 gives 0, and the policy stays
    // accessory.
    openWindows_ = std::max(0, openWindows_ - 1);
    apply();
}

void DockPresence::activateApplication(QWindow* window) { bringForward(window); }

void DockPresence::track(QWindow& window) {
    // Shared by both handlers below; it records whether this window is currently included in
    // openWindows_, so a repeated visibleChanged or a destroy after hiding does not count twice.
    auto counted = std::make_shared<bool>(false);
    // If the window is gone by the time a signal arrives, this gives nullptr, which windowAppeared
    // treats as the newest visible window.
    QPointer<QWindow> guarded(&window);
    auto follow = [this, guarded, counted](bool visible) {
        if (visible == *counted) return;
        *counted = visible;
        if (visible)
            windowAppeared(guarded.data());
        else
            windowDisappeared();
    };
    connect(&window, &QWindow::visibleChanged, this, follow);
    // A window destroyed while shown has closed.
    connect(&window, &QObject::destroyed, this, [this, counted] {
        if (!*counted) return;
        *counted = false;
        windowDisappeared();
    });
    // A window already shown gets no visibleChanged for that showing, so it is counted here.
    if (window.isVisible()) follow(true);
}

void DockPresence::track(QWidget& window) {
    // Without a native window windowHandle() is null and the dereference below would fail.
    if (!window.windowHandle()) window.winId(); // makes the native window
    track(*window.windowHandle());
}

// For example, with two open windows the policy stays regular; closing the last one (1 to 0) gives
// accessory.
void DockPresence::apply() { setPolicy(openWindows_ >= 1 ? Policy::regular : Policy::accessory); }

void DockPresence::setPolicy(Policy policy) {
    if (policy == policy_) return;
    policy_ = policy;
    Q_EMIT policyChanged(policy);
}

void DockPresence::bringForward(QWindow* window) {
    // While a bring-forward is queued, later requests are dropped together with their window
    // argument, so the first request's target is used.
    if (forwardQueued_) return;
    forwardQueued_ = true;
    QPointer<QWindow> wanted(window);
    // On a later turn, after the window's own showing has run to its end.
    QTimer::singleShot(0, this, [this, wanted, explicitWindow = window != nullptr] {
        forwardQueued_ = false;
        // explicitWindow keeps an asked-for window that was since destroyed apart from a request
        // for no particular window: the first gives a null target, not the newest window.
        QWindow* target = explicitWindow ? wanted.data() : newestVisibleWindow();
        if (!target || !target->isVisible()) {
            raise(nullptr);
            return;
        }
        if (target->isExposed()) {
            raise(target);
            return;
        }
        QPointer<QWindow> later(target);
        // The presence may be gone by the time the exposure comes, so the callback checks it
        // first.
        QPointer<DockPresence> self(this);
        new ExposureWaiter(target, [self, later] {
            if (self) self->raise(later.data());
        });
    });
}

void DockPresence::raise(QWindow* window) {
    // With no window, this still logs and emits broughtForward(false), so listeners hear the
    // outcome of every activation.
    const bool found = window != nullptr && window->isVisible();
    if (found) {
        // Where the desktop's focus-stealing prevention refuses the focus, the window is still raised.
        window->raise();
        window->requestActivate();
    }
    logger("DockPresence")
        ->info("window front: found {}, key {}, active {}, policy {}", found,
               QGuiApplication::focusWindow() != nullptr,
               QGuiApplication::applicationState() == Qt::ApplicationActive, policyName(policy_));
    Q_EMIT broughtForward(found);
}

} // namespace vantorel
