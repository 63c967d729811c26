#include "PopoverScenes.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "core/viewmodel/MenuBarIconDrawing.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/popover/MenuBarBatteryIconView.h"

namespace vantorel {

namespace {

// The tray icon's states on a strip in the panel's colour, drawn at the
// picture's device pixel ratio.
class TrayIconStrip final : public QWidget {
public:
    QSize sizeHint() const override { return {320, 40}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool dark = DSColorResolver::isDark(palette());
        const double ratio = p.device()->devicePixelRatioF();
        p.fillRect(rect(), dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xf2, 0xf2, 0xf2));
        const struct {
            BatteryIconViewModel model;
            bool hasBattery, lowPower;
        } states[] = {
            {{0, true}, true, false},  {{35, true}, true, false}, {{100, true}, true, false},
            {{62, false}, true, false}, {{48, true}, true, true}, {{0, true}, false, false},
        };
        double x = 12;
        for (const auto& s : states) {
            const auto drawing = MenuBarIconDrawing::make(s.model, s.hasBattery, s.lowPower, dark, ratio);
            const QImage image = MenuBarBatteryIconView::render(drawing);
            const QSizeF logical = image.deviceIndependentSize();
            p.drawImage(QPointF(x, (height() - logical.height()) / 2), image);
            x += 50;
        }
    }
};

QWidget* trayIcons() { return new TrayIconStrip; }

} // namespace

std::vector<Scene> popoverScenes() {
    return {
        {"tray-icon", 320, trayIcons},
    };
}

} // namespace vantorel
