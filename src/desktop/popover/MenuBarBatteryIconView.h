#pragma once

#include <QIcon>
#include <QImage>
#include <QObject>

#include <optional>

#include "core/support/Observable.h"
#include "core/viewmodel/MenuBarIconDrawing.h"

namespace vantorel {

class DSAppearance;
class MenuBarBatteryIconViewModel;
class PowerProfileMonitor;

// The tray icon's picture. Tray hosts show an icon as it is drawn, so it is
// drawn here in the panel's text colour for the current appearance, at the
// primary screen's device pixel ratio, and drawn again only when what it
// shows changes: the charge or power source, the low-power mode, the
// appearance or the ratio.
class MenuBarBatteryIconView final : public QObject {
    Q_OBJECT
public:
    // `lowPower` may be absent: the mode then reads as off.
    MenuBarBatteryIconView(MenuBarBatteryIconViewModel& model, bool hasBattery, DSAppearance& appearance,
                           PowerProfileMonitor* lowPower, QObject* parent = nullptr);
    ~MenuBarBatteryIconView() override;

    const QImage& image() const { return image_; }
    QIcon icon() const;
    const std::optional<MenuBarIconDrawing>& drawing() const { return drawing_; }
    int renderCount() const { return renders_; }

    // Looks at the inputs again; draws only when the picture would differ.
    void refresh();

    static QImage render(const MenuBarIconDrawing& drawing);
    // White on a dark panel, black on a light one.
    static QColor labelColor(bool dark);

Q_SIGNALS:
    void imageChanged();

private:
    MenuBarBatteryIconViewModel& model_;
    bool hasBattery_;
    DSAppearance& appearance_;
    PowerProfileMonitor* lowPower_;
    Subscription modelSub_;
    std::optional<MenuBarIconDrawing> drawing_;
    QImage image_;
    int renders_ = 0;
};

} // namespace vantorel
