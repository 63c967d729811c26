/*
 * Paints named symbols in a single colour, for DSGlyph widgets and for any painter. A symbol is
 * looked up as an SVG resource with its stroke width set by size, falling back to a theme icon.
 * The result is rendered at device pixels, recoloured and kept in the shared pixmap cache, keyed
 * by symbol, size, colour and pixel size. The widget centres a glyph of its size and resolves its
 * tone from the palette on each paint.
 */
#include "desktop/design/DSGlyph.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

#include "desktop/design/DSColorResolver.h"

namespace vantorel {

namespace {
// Symbols are looked up only among the ":/symbols/" resources.
QString path(const QString& symbol) { return QStringLiteral(":/symbols/") + symbol + QStringLiteral(".svg"); }

// The drawings share one stroke; heavier sizes draw it thicker.
QByteArray drawing(const QString& symbol, DSGlyphSize size) {
    QFile file(path(symbol));
    // A missing resource gives an empty array, which makes paint() fall back to a theme icon.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    // Small sizes get 2.6, control stays at 2.2 and any other size gets 1.6; only attributes
    // written exactly as stroke-width="2.2" change.
    const char* stroke = size == DSGlyphSize::small ? "stroke-width=\"2.6\""
                         : size == DSGlyphSize::control ? "stroke-width=\"2.2\""
                                                        : "stroke-width=\"1.6\"";
    svg.replace("stroke-width=\"2.2\"", stroke);
    return svg;
}
} // namespace

DSGlyph::DSGlyph(const QString& symbol, Size size, DSColor tone, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), tone_(tone) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DSGlyph::setTone(DSColor tone) {
    if (tone == tone_) return;
    tone_ = tone;
    update();
}

QSize DSGlyph::sizeHint() const {
    // Rounded up so a fractional point size never clips the glyph.
    const int side = static_cast<int>(std::ceil(DSGlyphSizes::points(size_)));
    return QSize(side, side);
}

// Checks only the resources, not the icon theme that paint() can fall back on.
bool DSGlyph::hasSymbol(const QString& symbol) { return QFile::exists(path(symbol)); }

void DSGlyph::paint(QPainter& painter, const QRectF& box, const QString& symbol, Size size, const QColor& colour) {
    // Drawn at the pixels it lands on, also when rendered into a scaled image.
    const QTransform t = painter.deviceTransform();
    // The largest of 1, the device's pixel ratio and the painter's scale: a 9-point box under a 2×
    // transform gives 18 × 18 pixels.
    const double dpr = std::max({1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0,
                                 std::hypot(t.m11(), t.m12())});
    const QSize pixels(static_cast<int>(std::ceil(box.width() * dpr)), static_cast<int>(std::ceil(box.height() * dpr)));
    // A box smaller than one pixel in either direction draws nothing.
    if (pixels.isEmpty()) return;
    // Lists draw the same few symbols on every row and every frame: each
    // drawing is made once per symbol, size, colour and pixel size.
    const QString key = QStringLiteral("dsglyph:%1:%2:%3:%4x%5")
                            .arg(symbol)
                            .arg(static_cast<int>(size))
                            .arg(colour.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(pixels.width())
                            .arg(pixels.height());
    QPixmap cached;
    // On a hit the stored pixmap is reused and nothing is rendered.
    if (!QPixmapCache::find(key, &cached)) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QByteArray svg = drawing(symbol, size);
            if (!svg.isEmpty()) {
                QSvgRenderer renderer(svg);
                renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
            } else {
                const QIcon icon = QIcon::fromTheme(symbol);
                // With neither drawing nor icon it returns at once, so nothing is drawn and
                // nothing is cached.
                if (icon.isNull()) return;
                p.drawPixmap(0, 0, icon.pixmap(pixels));
            }
            // One colour: keep the drawing's coverage, take the tone.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), colour);
        }
        cached = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, cached);
    }
    // Setting the ratio makes the 18-pixel pixmap cover the 9-point box rather than 18 points.
    cached.setDevicePixelRatio(dpr);
    painter.drawPixmap(box.topLeft(), cached);
}

void DSGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double side = DSGlyphSizes::points(size_);
    // The box is centred, so a widget larger than its hint keeps the glyph in the middle at its
    // own size.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paint(painter, box, symbol_, size_, DSColorResolver::color(tone_, palette()));
}

} // namespace vantorel
