/*
 * Hosts the popover content in a top-level widget whose flags, placement and closing rules follow
 * a Presentation. showNextTo and showAsWindow first switch the presentation, which hides the
 * window and drops the placement when the form changes, then fix the height to the content and
 * show the window. In popup form the position comes from PopoverPlacement against the chosen
 * screen's available area. Later height changes arrive as layout requests and go through
 * fitHeight, which moves a placed, visible window by the placement's resized result. Showing and
 * hiding are reported to the visibility service, and hiding also emits closed.
 */
#include "desktop/popover/PopoverWindow.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "core/pipeline/PopoverVisibilityService.h"
#include "desktop/design/DSColorResolver.h"

namespace vantorel {

namespace {
PopoverPlacement::Rect toRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The icon's centre is tried first, then the pointer, then the primary screen; screenAt returns
// null for a point on no screen, so that case falls through to the next one.
QScreen* screenFor(const std::optional<QRect>& icon, const std::optional<QPoint>& pointer) {
    if (icon) {
        if (QScreen* s = QGuiApplication::screenAt(icon->center())) return s;
    }
    if (pointer) {
        if (QScreen* s = QGuiApplication::screenAt(*pointer)) return s;
    }
    return QGuiApplication::primaryScreen();
}

Qt::WindowFlags flagsFor(PopoverWindow::Presentation presentation) {
    switch (presentation) {
    case PopoverWindow::Presentation::popup: return Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    case PopoverWindow::Presentation::placedWindow: return Qt::Window | Qt::FramelessWindowHint;
    case PopoverWindow::Presentation::window: return Qt::Window;
    }
    // Covers a value outside the three forms.
    return Qt::Popup;
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }
} // namespace

PopoverWindow::Presentation PopoverWindow::nextToIconPresentation() {
    return onWayland() ? Presentation::placedWindow : Presentation::popup;
}

PopoverWindow::PopoverWindow(PopoverVisibilityService& visibility, QWidget* parent)
    : QWidget(parent, flagsFor(Presentation::popup)), visibility_(visibility) {
    setAttribute(Qt::WA_TranslucentBackground, false);
    // The width never changes; only the height follows the content.
    setFixedWidth(contentWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setWindowTitle(QStringLiteral("Vantorel"));
}

PopoverWindow::~PopoverWindow() = default;

void PopoverWindow::setContent(QWidget* content) {
    // The previous content is deleted at once. QPointer becomes null if that widget was deleted
    // elsewhere, so the check also covers that case.
    if (content_) delete content_.data();
    content_ = content;
    if (content_) layout()->addWidget(content_);
    fitHeight();
}

int PopoverWindow::contentHeight() const {
    if (!content_) return 1;
    // The larger of the height for contentWidth and the size hint's height is taken, with 1 as a
    // floor. For example, -1 (no height-for-width) and a hint of 0 give 1, so setFixedHeight never
    // receives zero.
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(contentWidth) : -1;
    return std::max({h, content_->sizeHint().height(), 1});
}

void PopoverWindow::setPresentation(Presentation presentation) {
    // Asking for the current form returns at once and keeps the placement.
    if (presentation == presentation_) return;
    // New window flags take a hidden window.
    if (isVisible()) hide();
    presentation_ = presentation;
    setWindowFlags(flagsFor(presentation));
    setWindowTitle(QStringLiteral("Vantorel"));
    // The placement belonged to the old form; with none, fitHeight changes only the height and
    // doesn't move the window.
    placement_.reset();
}

void PopoverWindow::showAsWindow() {
    setPresentation(Presentation::window);
    setFixedHeight(contentHeight());
    show();
    raise();
    activateWindow();
}

void PopoverWindow::showNextTo(std::optional<QRect> iconGeometry, std::optional<QPoint> hostPoint, bool atClick) {
    setPresentation(nextToIconPresentation());
    if (presentation_ == Presentation::placedWindow) {
        // Wayland gives a client no say over where its window goes, and no
        // pointer position outside its own surfaces: the compositor places it.
        setFixedHeight(contentHeight());
        show();
        raise();
        activateWindow();
        return;
    }
    // The pointer is read now, at the click, and only where the platform
    // tells it (X11).
    std::optional<QPoint> pointer = hostPoint;
    // The cursor is read only for a click that brings neither icon geometry nor a host point, and
    // only on xcb.
    if (atClick && !iconGeometry && !pointer && QGuiApplication::platformName() == QLatin1String("xcb"))
        pointer = QCursor::pos();
    QScreen* screen = screenFor(iconGeometry, pointer);
    // With no screen at all, a 1280 by 800 area at the origin is used.
    available_ = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const int height = contentHeight();
    std::optional<PopoverPlacement::Rect> anchor;
    if (iconGeometry) anchor = toRect(*iconGeometry);
    std::optional<PopoverPlacement::Point> at;
    if (pointer) at = PopoverPlacement::Point{pointer->x(), pointer->y()};
    placement_ = PopoverPlacement::place(anchor, at, toRect(available_), contentWidth, height);
    // The window gets the same height the placement was computed with before it is moved.
    setFixedHeight(height);
    move(placement_->origin.x, placement_->origin.y);
    show();
    raise();
    activateWindow();
}

void PopoverWindow::fitHeight() {
    const int old = height();
    const int next = contentHeight();
    if (next == old) return;
    setFixedHeight(next);
    // Only a placed, visible window moves. The placement gets the old and new heights and the
    // available area kept from showNextTo, and yields the new origin.
    if (placement_ && isVisible()) {
        placement_ = placement_->resized(toRect(available_), contentWidth, old, next);
        move(placement_->origin.x, placement_->origin.y);
    }
}

bool PopoverWindow::event(QEvent* event) {
    // A screen switch inside changes the content's height.
    if (event->type() == QEvent::LayoutRequest) fitHeight();
    // Focus gone elsewhere closes the popover; a menu opened from it is a
    // popup above it and takes nothing away.
    if (event->type() == QEvent::WindowDeactivate && isVisible() && closesOnFocusLoss()) {
        // The deactivation hides the window unless another popup is active; the window itself
        // being the active popup still closes it.
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || popup == this) hide();
    }
    return QWidget::event(event);
}

void PopoverWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    visibility_.popoverDidAppear();
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    visibility_.popoverDidDisappear();
    Q_EMIT closed();
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    // Escape hides only the two tray forms; the ordinary window passes the key on.
    if (event->key() == Qt::Key_Escape && presentation_ != Presentation::window) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills with the palette's window colour, then draws a one-pixel border in the separator
    // colour; adjusting by -1 keeps the right and bottom lines inside the widget.
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(DSColorResolver::color(DSColor::separator, palette()));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vantorel
