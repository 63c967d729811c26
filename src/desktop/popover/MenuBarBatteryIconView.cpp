/*
 * Keeps the tray icon's picture in step with the battery model, the low-power mode, the appearance
 * and the primary screen's pixel ratio. Each of these sources calls refresh(), which folds them
 * into one MenuBarIconDrawing, compares it with the last one and draws a new image only when they
 * differ, then signals imageChanged. render() is static and draws either the battery glyph or, for
 * any other kind, a single bolt.slash symbol.
 */
#include "desktop/popover/MenuBarBatteryIconView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cmath>

#include "core/viewmodel/MenuBarBatteryIconViewModel.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/design/DSBatteryGlyphView.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/platform/PowerProfileMonitor.h"

namespace vantorel {

MenuBarBatteryIconView::MenuBarBatteryIconView(MenuBarBatteryIconViewModel& model, bool hasBattery,
                                               DSAppearance& appearance, PowerProfileMonitor* lowPower,
                                               QObject* parent)
    : QObject(parent), model_(model), hasBattery_(hasBattery), appearance_(appearance), lowPower_(lowPower) {
    // Model notifications arrive on the main thread, where the model takes its samples.
    modelSub_ = model_.viewModel().subscribe([this](const BatteryIconViewModel&) { refresh(); });
    // A switch between dark and light changes the label colour, so the picture has to be drawn
    // again.
    connect(&appearance_, &DSAppearance::darkChanged, this, [this] { refresh(); });
    // With no monitor there is nothing to follow, and refresh() reads the mode as off.
    if (lowPower_) connect(lowPower_, &PowerProfileMonitor::lowPowerModeChanged, this, [this] { refresh(); });
    // The cast fails when the application is not a GUI one, and the screen connections are then
    // skipped.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { refresh(); });
        if (QScreen* screen = QGuiApplication::primaryScreen())
            connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { refresh(); });
    }
    // drawing_ starts empty, so this first call always draws and image_ is ready before anyone
    // reads it.
    refresh();
}

MenuBarBatteryIconView::~MenuBarBatteryIconView() = default;

QIcon MenuBarBatteryIconView::icon() const { return QIcon(QPixmap::fromImage(image_)); }

QColor MenuBarBatteryIconView::labelColor(bool dark) { return dark ? QColor(Qt::white) : QColor(Qt::black); }

void MenuBarBatteryIconView::refresh() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const auto next = MenuBarIconDrawing::make(model_.viewModel().get(), hasBattery_,
                                               lowPower_ && lowPower_->isLowPowerMode(), appearance_.isDark(),
                                               screen ? screen->devicePixelRatio() : 0);
    // Notifications that leave every input the same stop here, with no new image, no signal and no
    // change to renders_.
    if (drawing_ == next) return;
    drawing_ = next;
    image_ = render(next);
    ++renders_;
    Q_EMIT imageChanged();
}

QImage MenuBarBatteryIconView::render(const MenuBarIconDrawing& drawing) {
    const QColor label = labelColor(drawing.dark);
    if (drawing.kind == MenuBarIconDrawing::Kind::battery) {
        // With the low-power fill the charge level takes the power-save colour; otherwise body and
        // fill share the label colour.
        const QColor fill = drawing.lowPowerFill ? DSColorResolver::color(DSColor::powerSave, drawing.dark, QColor())
                                                 : label;
        return DSBatteryGlyphView::render(drawing.glyph, {label, fill, std::nullopt}, drawing.devicePixelRatio);
    }
    const double side = MenuBarIconDrawing::symbolSize;
    // The pixel size is rounded up, so a side of 15 at ratio 1.5 gives ceil(22.5) = 23 pixels.
    const int pixels = static_cast<int>(std::ceil(side * drawing.devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in points, so the rectangle 0..side below covers the
    // whole image.
    image.setDevicePixelRatio(drawing.devicePixelRatio);
    // A new QImage's pixels are not initialised, so everything around the glyph is cleared to
    // transparent first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DSGlyph::paint(painter, QRectF(0, 0, side, side), QStringLiteral("bolt.slash"), DSGlyphSize::control, label);
    return image;
}

} // namespace vantorel
