/*
 * Fixes the application-wide settings the pictures depend on (style, palette, font family and
 * size), then lays scene widgets out and renders them. prepareApplication must run first. It
 * stores the starting palette, and useAppearance derives every light or dark palette from it, so
 * switching appearance again and again does not compound. render installs a DSLabel draw probe for
 * one render only and removes it before returning.
 */
#include "SceneRenderer.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QStringList>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

#include "desktop/design/DSAppearance.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

namespace {
// Antialiased glyph edges may spill a little; a clipped letter is more.
constexpr double kOverflowSlack = 0.5;

// A function-local static, so it keeps its value across calls. It is a default QPalette until
// prepareApplication stores the application's palette.
QPalette& basePalette() {
    static QPalette palette;
    return palette;
}
} // namespace

// The first entry's tag is empty, so its file names carry no font suffix.
const std::vector<SceneRenderer::Font>& SceneRenderer::fonts() {
    static const std::vector<Font> all{{QStringLiteral("DejaVu Sans"), QString()},
                                       {QStringLiteral("Cantarell"), QStringLiteral("cantarell")}};
    return all;
}

void SceneRenderer::prepareApplication() {
    // One style whatever the desktop, so pictures compare across machines.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    basePalette() = QApplication::palette();
    // Starts from the designed pixel size, which the text-size scenes later replace with points.
    useTextSize(0);
}

bool SceneRenderer::useFont(const Font& font) {
    // Returns before touching the application font, so an uninstalled family leaves the previous
    // one in use.
    if (!QFontDatabase::hasFamily(font.family)) return false;
    QFont f = QApplication::font();
    f.setFamilies({font.family});
    QApplication::setFont(f);
    return true;
}

const std::vector<int>& SceneRenderer::textSizes() {
    static const std::vector<int> points{9, 11, 14};
    return points;
}

bool SceneRenderer::followsTextSize(const Scene& scene) {
    static const QStringList names = {"popover-demo",         "popover-battery-quit", "popover-charging-care",
                                      "stats-window-session", "stats-window-history", "stats-app",
                                      "stats-session-page",   "stats-night",          "battery-tab-healthy"};
    return names.contains(scene.name);
}

void SceneRenderer::useTextSize(int points) {
    QFont f = QApplication::font();
    // QFont keeps either a point or a pixel size. Setting one replaces the other, so passing 0
    // after a point size goes back to the designed pixel size.
    if (points > 0) f.setPointSize(points);
    else f.setPixelSize(static_cast<int>(DSTypography::referenceBodyPixels));
    QApplication::setFont(f);
}

void SceneRenderer::useAppearance(bool dark) { QApplication::setPalette(DSAppearance::paletteFor(dark, basePalette())); }

std::unique_ptr<QWidget> SceneRenderer::build(const Scene& scene) {
    std::unique_ptr<QWidget> widget(scene.build());
    // Lets show() polish the widget and lay it out without a window appearing.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->setAutoFillBackground(true);
    // A first pass at the scene's width with the hinted height, so layouts and wrapped labels see
    // their real width.
    widget->resize(scene.width, widget->sizeHint().height());
    widget->show();
    // Delivers the pending layout and resize events before the height is asked for.
    QApplication::processEvents();
    // Wrapped text decides the height at the scene's width.
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(scene.width) : -1;
    // heightForWidth gives −1 when the widget has none, so the minimum size hint decides the
    // height then.
    widget->resize(scene.width, std::max(height, widget->minimumSizeHint().height()));
    QApplication::processEvents();
    return widget;
}

QImage SceneRenderer::render(QWidget& widget, int ratio, std::vector<LabelOverflow>* overflows) {
    // Sized in device pixels: a 320 × 100 widget at ratio 2 gives a 640 × 200 image. The ratio set
    // next lets painting use logical coordinates.
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Filled first because render paints only what the widget draws.
    image.fill(widget.palette().color(QPalette::Window));
    if (overflows) {
        // The probe holds the caller's pointer, so it is cleared right after the render that uses
        // it.
        DSLabel::setDrawProbe([overflows](const DSLabel& label, QSizeF drawn) {
            if (drawn.width() > label.width() + kOverflowSlack || drawn.height() > label.height() + kOverflowSlack)
                overflows->push_back({label.text(), drawn, label.size()});
        });
    }
    widget.render(&image);
    // Cleared even when no probe was set, so a later render without `overflows` never reports into
    // a vector from an earlier call.
    DSLabel::setDrawProbe({});
    return image;
}

QString SceneRenderer::fileName(const Scene& scene, const Font& font, bool dark, int ratio, int points) {
    QString name = scene.name;
    if (!font.tag.isEmpty()) name += QLatin1Char('-') + font.tag;
    if (points > 0) name += QStringLiteral("-%1pt").arg(points);
    return QStringLiteral("%1-%2@%3x.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(ratio);
}

} // namespace vantorel
