#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/viewmodel/PopoverPlacement.h"

namespace vantorel {

class PopoverVisibilityService;

// The popover: a frameless popup 320 pixels wide, placed next to the tray
// icon (or at the pointer where the host gives no geometry and the platform
// lets a program read it, else in the corner of the screen). It closes on a
// click outside it, on focus loss and on Escape; a menu opened from it is a
// popup of its own and closes nothing. A change of height keeps the edge
// facing the panel in place. Its showing and hiding go to the visibility
// service.
class PopoverWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 320;

    explicit PopoverWindow(PopoverVisibilityService& visibility, QWidget* parent = nullptr);
    ~PopoverWindow() override;

    // Takes the content; the previous one is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    void showNextTo(std::optional<QRect> iconGeometry);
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

    PopoverVisibilityService& visibility_;
    QPointer<QWidget> content_;
    std::optional<PopoverPlacement> placement_;
    QRect available_;
};

} // namespace vantorel
