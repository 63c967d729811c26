// Renders every design component with fixture data to PNG files, light and
// dark, at device pixel ratio 1 and 2, in DejaVu Sans and in Cantarell, with
// the interface font at the size the type scale is designed at:
//   screenshots [--check-labels] OUTPUT_DIR [NAME_FILTER]
// Files are named <scene>[-cantarell]-<light|dark>@<ratio>x.png. The popover
// and the statistics window are drawn again at interface fonts of 9, 11 and
// 14 pt, light, at ratio 1: <scene>[-cantarell]-<points>pt-light@1x.png.
// VANTOREL_SCREENSHOT_FONT names one font family to render with instead, the
// files then named without the family. With --check-labels the run fails when any label draws its text outside
// its rectangle (wider or taller), and names each one.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

#include "SceneRenderer.h"
#include "Scenes.h"

using namespace vantorel;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const bool checkLabels = args.removeAll(QStringLiteral("--check-labels")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots [--check-labels] OUTPUT_DIR [NAME_FILTER]\n");
        return 2;
    }
    QDir out(args[0]);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args[0]));
        return 1;
    }
    const QString filter = args.size() > 1 ? args[1] : QString();
    SceneRenderer::prepareApplication();

    std::vector<SceneRenderer::Font> fonts = SceneRenderer::fonts();
    if (const QString family = qEnvironmentVariable("VANTOREL_SCREENSHOT_FONT"); !family.isEmpty())
        fonts = {{family, QString()}};

    int written = 0;
    int overflowing = 0;
    // Writes one picture; false when it cannot be written.
    const auto save = [&](QWidget& widget, int ratio, const QString& name) {
        std::vector<LabelOverflow> overflows;
        const QImage image = SceneRenderer::render(widget, ratio, checkLabels ? &overflows : nullptr);
        if (!image.save(out.filePath(name))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
            return false;
        }
        std::printf("%s\n", qPrintable(out.filePath(name)));
        ++written;
        for (const auto& o : overflows) {
            std::fprintf(stderr, "%s: label \"%s\" draws %.1f x %.1f in %d x %d\n", qPrintable(name),
                         qPrintable(o.text), o.drawn.width(), o.drawn.height(), o.size.width(), o.size.height());
            ++overflowing;
        }
        return true;
    };
    for (const auto& font : fonts) {
        if (!SceneRenderer::useFont(font)) {
            std::fprintf(stderr, "font %s is not installed (scripts/install-deps.sh)\n", qPrintable(font.family));
            return 1;
        }
        SceneRenderer::useTextSize(0);
        for (const bool dark : {false, true}) {
            SceneRenderer::useAppearance(dark);
            for (const auto& scene : Scene::all()) {
                if (!filter.isEmpty() && !scene.name.contains(filter)) continue;
                const auto widget = SceneRenderer::build(scene);
                for (const int ratio : {1, 2})
                    if (!save(*widget, ratio, SceneRenderer::fileName(scene, font, dark, ratio))) return 1;
            }
        }
        SceneRenderer::useAppearance(false);
        for (const int points : SceneRenderer::textSizes()) {
            SceneRenderer::useTextSize(points);
            for (const auto& scene : Scene::all()) {
                if (!SceneRenderer::followsTextSize(scene) || (!filter.isEmpty() && !scene.name.contains(filter)))
                    continue;
                const auto widget = SceneRenderer::build(scene);
                if (!save(*widget, 1, SceneRenderer::fileName(scene, font, false, 1, points))) return 1;
            }
        }
    }
    if (overflowing > 0) {
        std::fprintf(stderr, "%d labels draw wider than they are\n", overflowing);
        return 3;
    }
    return written > 0 ? 0 : 1;
}
