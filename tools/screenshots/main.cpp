// Renders every design component with fixture data to PNG files, light and
// dark, at device pixel ratio 1 and 2, with the interface font at the size
// the type scale is designed at:
//   screenshots OUTPUT_DIR [NAME_FILTER]
// Files are named <scene>-<light|dark>@<ratio>x.png. The popover and the
// statistics window are drawn again at interface fonts of 9, 11 and 14 pt,
// light, at ratio 1: <scene>-<points>pt-light@1x.png.
// VANTOREL_SCREENSHOT_FONT names the font family to render with (the
// desktop's default otherwise).

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Scenes.h"
#include "desktop/design/DSAppearance.h"
#include "desktop/design/DSTypography.h"

using namespace vantorel;

namespace {

// Lays a scene out at its width, its height from its content.
std::unique_ptr<QWidget> build(const Scene& scene) {
    std::unique_ptr<QWidget> widget(scene.build());
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->setAutoFillBackground(true);
    widget->resize(scene.width, widget->sizeHint().height());
    widget->show();
    QApplication::processEvents();
    // Wrapped text decides the height at the scene's width.
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(scene.width) : -1;
    widget->resize(scene.width, std::max(height, widget->minimumSizeHint().height()));
    QApplication::processEvents();
    return widget;
}

bool save(QWidget& widget, const QPalette& palette, int ratio, const QString& path) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(palette.color(QPalette::Window));
    widget.render(&image);
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void setInterfaceFont(int pixels, double points) {
    QFont font = QApplication::font();
    if (pixels > 0) font.setPixelSize(pixels);
    else font.setPointSizeF(points);
    QApplication::setFont(font);
}

// The screens a change of the desktop's text size is looked at on.
bool followsTextSize(const QString& name) {
    static const QStringList names = {"popover-demo",         "popover-battery-quit", "popover-charging-care",
                                      "stats-window-session", "stats-window-history", "stats-app",
                                      "stats-session-page",   "stats-night",          "battery-tab-healthy"};
    return names.contains(name);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_DIR [NAME_FILTER]\n");
        return 2;
    }
    QDir out(args[1]);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString filter = args.size() > 2 ? args[2] : QString();
    // One style whatever the desktop, so pictures compare across machines.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette base = QApplication::palette();
    if (const QString family = qEnvironmentVariable("VANTOREL_SCREENSHOT_FONT"); !family.isEmpty()) {
        QFont font(family);
        font.setPointSizeF(QApplication::font().pointSizeF());
        QApplication::setFont(font);
    }

    int written = 0;
    setInterfaceFont(static_cast<int>(DSTypography::referenceBodyPixels), 0);
    for (const bool dark : {false, true}) {
        const QPalette palette = DSAppearance::paletteFor(dark, base);
        QApplication::setPalette(palette);
        for (const auto& scene : Scene::all()) {
            if (!filter.isEmpty() && !scene.name.contains(filter)) continue;
            const auto widget = build(scene);
            for (const int ratio : {1, 2}) {
                const QString name = QStringLiteral("%1-%2@%3x.png")
                                         .arg(scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(ratio);
                if (!save(*widget, palette, ratio, out.filePath(name))) return 1;
                ++written;
            }
        }
    }

    const QPalette light = DSAppearance::paletteFor(false, base);
    QApplication::setPalette(light);
    for (const int points : {9, 11, 14}) {
        setInterfaceFont(0, points);
        for (const auto& scene : Scene::all()) {
            if (!followsTextSize(scene.name) || (!filter.isEmpty() && !scene.name.contains(filter))) continue;
            const auto widget = build(scene);
            const QString name = QStringLiteral("%1-%2pt-light@1x.png").arg(scene.name).arg(points);
            if (!save(*widget, light, 1, out.filePath(name))) return 1;
            ++written;
        }
    }
    return written > 0 ? 0 : 1;
}
