/*
 * Draws a DSAppIcon either as a symbol glyph or as an application image from AppIconCache. Images
 * are drawn at the device's pixel density and fall back to the theme's generic icon, then to a
 * fallback glyph. The widget centres the icon in its fixed-size frame, hides itself from assistive
 * tools, and repaints when the cache reports that the image for its bundle path has arrived. The
 * static paint() lets other views draw the same icon into their own painter.
 */
#include "desktop/design/DSAppIconView.h"

#include <QPainter>

#include <cmath>

#include "desktop/design/DSAccessible.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/platform/AppIconCache.h"

namespace vantorel {

namespace {
QRectF rectOf(QPointF origin, const DSAppIcon::Box& box) {
    return QRectF(origin.x() + box.x, origin.y() + box.y, box.width, box.height);
}

// The largest of 1, the painter's horizontal scale and the device pixel ratio. Under a 2×
// transform on a 1× screen it gives 2.
double ratioOf(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    const double scale = std::hypot(t.m11(), t.m12());
    const double device = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max({1.0, scale, device});
}
// The icon's own pixels at the size it lands on; QIcon picks the nearest
// drawing and keeps the aspect ratio. False when it gives none.
bool drawImage(QPainter& painter, QPointF origin, const DSAppIcon& icon, const QIcon& image) {
    const double ratio = ratioOf(painter);
    // Rounded up so the pixmap is never smaller than its drawn frame; for example, size 20 at
    // ratio 1.5 asks for 30 pixels.
    const int pixels = static_cast<int>(std::ceil(icon.size * ratio));
    // A device ratio of 1.0 makes the requested size mean raw pixels.
    const QPixmap pixmap = image.pixmap(QSize(pixels, pixels), 1.0);
    if (pixmap.isNull()) return false;
    // The frame is derived from the pixmap actually returned, so a non-square image keeps its
    // aspect ratio inside the icon box.
    const auto box = icon.imageBox(pixmap.width(), pixmap.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rectOf(origin, box), pixmap, QRectF(pixmap.rect()));
    painter.restore();
    return true;
}
} // namespace

DSAppIconView::DSAppIconView(DSAppIcon icon, QWidget* parent, AppIconCache* cache)
    : QWidget(parent), icon_(std::move(icon)), cache_(cache) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    DSAccessible::setHidden(this);
    // An icon that arrives from the background read is drawn at once.
    connect(&this->cache(), &AppIconCache::iconAdded, this, [this](const QString& path) {
        const auto* bundle = std::get_if<DSAppIcon::Bundle>(&icon_.source);
        if (bundle && bundle->path && QString::fromStdString(*bundle->path) == path) update();
    });
}

// Without an injected cache, the shared one is used.
AppIconCache& DSAppIconView::cache() const { return cache_ ? *cache_ : AppIconCache::shared(); }

void DSAppIconView::setIcon(const DSAppIcon& icon) {
    if (icon == icon_) return;
    // Only a size change alters sizeHint, so only then is the layout told.
    const bool resized = icon.size != icon_.size;
    icon_ = icon;
    if (resized) updateGeometry();
    update();
}

QSize DSAppIconView::sizeHint() const {
    // Rounded up so a fractional size such as 20.5 gets 21 points and is not clipped.
    const int side = static_cast<int>(std::ceil(icon_.size));
    return QSize(side, side);
}

// Tries in order: the symbol for a symbol source; for a bundle, its own image, then the theme's
// generic icon, then the fallback glyph. Each step runs only when the one before gives no pixmap.
void DSAppIconView::paint(QPainter& painter, QPointF origin, const DSAppIcon& icon, AppIconCache& cache,
                          const QPalette& palette) {
    const auto glyph = [&](const QString& name, DSColor tone) {
        const auto box = icon.symbolBox();
        DSGlyph::paint(painter, rectOf(origin, box), name, DSGlyphSize::control, DSColorResolver::color(tone, palette));
    };
    if (const auto* symbol = std::get_if<DSAppIcon::Symbol>(&icon.source)) {
        glyph(QString::fromStdString(symbol->name), icon.symbolColor());
        return;
    }
    const auto& bundle = std::get<DSAppIcon::Bundle>(icon.source);
    // An application without an icon of its own shows the theme's generic
    // one, like any other application; our drawing only where the theme has none.
    const auto image = cache.icon(bundle.path);
    if (image && drawImage(painter, origin, icon, *image)) return;
    if (const auto generic = cache.genericIcon(); generic && drawImage(painter, origin, icon, *generic)) return;
    glyph(QString::fromLatin1(DSAppIcon::fallbackSymbol), DSAppIcon::fallbackColor);
}

void DSAppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Centres the icon when the widget is larger than its hint.
    const QPointF origin((width() - icon_.size) / 2, (height() - icon_.size) / 2);
    paint(painter, origin, icon_, cache(), palette());
}

} // namespace vantorel
