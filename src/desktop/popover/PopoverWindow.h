#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/viewmodel/PopoverPlacement.h"

namespace vantorel {

class PopoverVisibilityService;

// The popover, 320 pixels wide, in one of three forms:
// - on X11, a frameless popup placed next to the tray icon (its geometry, or
//   the point the host gave with the click, or the pointer at the click,
//   else the corner of the screen);
// - on Wayland, where no client may place a window, a frameless window the
//   compositor places (never at a remembered pointer position);
// - without any tray, an ordinary window titled with the program's name.
// The first two close on a click outside, on focus loss and on Escape; a
// menu opened from the popover is a popup of its own and closes nothing. A
// change of height keeps the edge facing the panel in place. Its showing and
// hiding go to the visibility service.
class PopoverWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 320;

    enum class Presentation { popup, placedWindow, window };
    // The form next to a tray icon on the running platform.
    static Presentation nextToIconPresentation();

    explicit PopoverWindow(PopoverVisibilityService& visibility, QWidget* parent = nullptr);
    ~PopoverWindow() override;

    // Takes the content; the previous one is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Opens next to the icon: its geometry, else the host's point of the
    // click, else (for a click) the pointer where the platform tells it.
    void showNextTo(std::optional<QRect> iconGeometry, std::optional<QPoint> hostPoint = std::nullopt,
                    bool atClick = true);
    // Opens as an ordinary window, or brings the open one forward.
    void showAsWindow();
    Presentation presentation() const { return presentation_; }
    const std::optional<PopoverPlacement>& placement() const { return placement_; }

Q_SIGNALS:
    void closed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int contentHeight() const;
    void fitHeight();
    void setPresentation(Presentation presentation);
    bool closesOnFocusLoss() const { return presentation_ != Presentation::window; }

    PopoverVisibilityService& visibility_;
    QPointer<QWidget> content_;
    std::optional<PopoverPlacement> placement_;
    QRect available_;
    Presentation presentation_ = Presentation::popup;
};

} // namespace vantorel
