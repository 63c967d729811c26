#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace vantorel {

// The program is a tray program: no taskbar entry while none of its windows
// is open ("accessory"), its windows in the taskbar while one is ("regular").
// Counts the open windows and, when a window was asked for, raises it and asks
// for focus once it is really on screen. One instance, main thread only.
class DockPresence final : public QObject {
    Q_OBJECT
public:
    enum class Policy { accessory, regular };

    explicit DockPresence(QObject* parent = nullptr);

    // Just before a window is opened on the user's request.
    void prepareForWindow();
    // A window was shown or closed; `window` is the one to bring forward after
    // a request (when absent, the newest visible window of the program).
    void windowAppeared(QWindow* window = nullptr);
    void windowDisappeared();
    // Reports the window's showing and closing (or hiding) by itself. Minimising
    // is neither: a minimised window stays open and in the taskbar.
    void track(QWindow& window);
    // Creates the widget's native window when it has none yet; set its flags first.
    void track(QWidget& window);
    // Raises `window` (when absent, the newest visible window of the program)
    // and asks for focus, once it is on screen. A request made while one waits
    // for its turn joins it.
    void activateApplication(QWindow* window = nullptr);

    int openWindows() const { return openWindows_; }
    bool pendingActivation() const { return pendingActivation_; }
    Policy policy() const { return policy_; }
    static const char* policyName(Policy policy);

Q_SIGNALS:
    void policyChanged(vantorel::DockPresence::Policy policy);
    // After an activation: whether a window was found on screen and raised.
    void broughtForward(bool found);

private:
    void apply();
    void setPolicy(Policy policy);
    void bringForward(QWindow* window);
    void raise(QWindow* window);

    int openWindows_ = 0;
    bool pendingActivation_ = false;
    Policy policy_ = Policy::accessory;
    // A bring-forward waits for its turn; a second request joins it.
    bool forwardQueued_ = false;
};

} // namespace vantorel
