// Renders every design component with fixture data to PNG files, light and
// dark, at device pixel ratio 1 and 2:
//   screenshots OUTPUT_DIR [NAME_FILTER]
// Files are named <scene>-<light|dark>@<ratio>x.png. VANTOREL_SCREENSHOT_FONT
// names the font family to render with (the desktop's default otherwise).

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

using namespace vantorel;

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
    for (const bool dark : {false, true}) {
        const QPalette palette = DSAppearance::paletteFor(dark, base);
        QApplication::setPalette(palette);
        for (const auto& scene : Scene::all()) {
            if (!filter.isEmpty() && !scene.name.contains(filter)) continue;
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
            for (const int ratio : {1, 2}) {
                QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(palette.color(QPalette::Window));
                widget->render(&image);
                const QString name = QStringLiteral("%1-%2@%3x.png")
                                         .arg(scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(ratio);
                if (!image.save(out.filePath(name))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                    return 1;
                }
                std::printf("%s\n", qPrintable(out.filePath(name)));
                ++written;
            }
        }
    }
    return written > 0 ? 0 : 1;
}
