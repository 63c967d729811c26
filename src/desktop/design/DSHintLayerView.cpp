/*
 * Keeps one transparent overlay per window that shows the hint bubble of whichever publishing info
 * dot comes last in the window's child tree. Dots call publish and withdraw, and each call runs
 * relayout. Relayout asks DSHintLayer where the bubble fits and which transition leads from the
 * text shown to the next one. It then drives one shared animation for a fade-in, a fade-out of a
 * grabbed picture, or a move between two geometries. The animation's valueChanged handler reads
 * the moving_, fadingIn_ and ghost_ state that relayout sets, and its finished handler resets it.
 * paintEvent draws the fading picture and a blurred shadow under the live bubble, which is a child
 * widget painted over the layer.
 */
#include "desktop/design/DSHintLayerView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "core/design/DSHintLayer.h"
#include "core/design/DSMotion.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSInfoBubble.h"
#include "desktop/design/DSInfoDot.h"
#include "desktop/design/DSShape.h"

namespace vantorel {

namespace {

// Corner radius of the shadow shape; it matches kBubbleRadius in DSInfoBubble.cpp, so the shadow
// follows the bubble's outline.
constexpr double kRadius = 9;

// One box-blur pass over the alpha channel, along rows or columns.
void boxBlur(QImage& image, int radius, bool rows) {
    const int w = image.width(), h = image.height();
    // lines counts the rows or columns to blur and length the pixels in each; with rows false, l
    // picks a column and i walks down it.
    const int lines = rows ? h : w, length = rows ? w : h;
    std::vector<int> line(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        // at(i) addresses pixel i of line l in either direction, so one loop body serves both
        // passes.
        const auto at = [&](int i) -> QRgb& {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(rows ? l : i));
            return row[rows ? i : l];
        };
        // Alphas are copied out first because the loop below overwrites pixels that later windows
        // still need to read.
        for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = qAlpha(at(i));
        int sum = 0;
        // The window starts centred on pixel 0, and positions outside the image count as 0, so
        // edges fade toward transparent; e.g. radius 2 starts with line[0]+line[1]+line[2], later
        // divided by 5.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int a = sum / window;
            // Only alpha survives: the colour becomes black, which is valid premultiplied data at
            // any alpha.
            at(i) = qRgba(0, 0, 0, a);
            // Slides the window one step by dropping the pixel that leaves on the left and adding
            // the one that enters on the right, so a line costs the same whatever the radius.
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
            if (in < length) sum += line[static_cast<std::size_t>(in)];
        }
    }
}

// The rounded shape, black at the shadow's opacity, blurred: three box
// passes come close to a Gaussian of half the radius.
QImage shadowImage(QSize size, double scale) {
    // The image reaches twice the shadow radius past the shape on each side, which gives the blur
    // room to spread.
    const double margin = 2 * DSHintLayer::shadowRadius;
    // Sized in device pixels: with margin m at scale 2, a 100×40 bubble becomes (100+2m)×(40+2m)
    // times 2.
    const QSize pixels = (QSizeF(size.width() + 2 * margin, size.height() + 2 * margin) * scale).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // Drawn in logical coordinates after the scale, offset by the margin so the shape sits
        // centred in the image.
        p.fillPath(DSShape::continuousRect(QRectF(margin, margin, size.width(), size.height()), kRadius),
                   QColor(0, 0, 0, static_cast<int>(std::round(255 * DSHintLayer::shadowOpacity))));
    }
    const double sigma = DSHintLayer::shadowRadius / 2 * scale;
    // Box half-width from sigma: e.g. sigma 4 gives sqrt(65)/2 ≈ 4.03, rounded to 4, so each pass
    // averages 9 pixels; it is never below 1.
    const int box = std::max(1, static_cast<int>(std::round(std::sqrt(4 * sigma * sigma + 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, box, true);
        boxBlur(image, box, false);
    }
    // The ratio lets the painter draw the image at logical size, and paintShadow compares it to
    // decide when to rebuild.
    image.setDevicePixelRatio(scale);
    return image;
}

// Blends x, y, width and height linearly and rounds each: t 0 gives a and t 1 gives b; e.g. x
// going from 10 to 30 at t 0.25 gives 15.
QRect lerp(const QRect& a, const QRect& b, double t) {
    const auto mix = [t](int x, int y) { return static_cast<int>(std::round(x + (y - x) * t)); };
    return {mix(a.x(), b.x()), mix(a.y(), b.y()), mix(a.width(), b.width()), mix(a.height(), b.height())};
}

} // namespace

// The layer takes root as its parent, so root owns and deletes it.
DSHintLayerView* DSHintLayerView::install(QWidget* root) { return new DSHintLayerView(root); }

DSHintLayerView* DSHintLayerView::of(const QWidget* widget) {
    if (!widget) return nullptr;
    // Searches only the direct children of the top-level window, so a layer installed on a
    // non-window widget is not found here; returns null when there is none.
    return widget->window()->findChild<DSHintLayerView*>(QString(), Qt::FindDirectChildrenOnly);
}

// The opacity effect is parented to the bubble and then set on it; setBubbleOpacity(1) runs first,
// so the effect starts out disabled.
DSHintLayerView::DSHintLayerView(QWidget* root)
    : QWidget(root),
      bubble_(new DSInfoBubble(QString(), this)),
      opacity_(new QGraphicsOpacityEffect(bubble_)),
      motion_(DSAnimation::make(DSMotion::micro, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setBubbleOpacity(1);
    bubble_->setGraphicsEffect(opacity_);
    bubble_->hide();
    // t is the animation's current value: the fade-in opacity and the ghost fade use it clamped to
    // 0..1, while the move blends geometries with it unclamped.
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        if (fadingIn_) setBubbleOpacity(std::clamp(t, 0.0, 1.0));
        if (moving_) bubble_->setGeometry(lerp(moveFrom_, moveTo_, t));
        if (!ghost_.isNull()) ghostOpacity_ = std::clamp(1 - t, 0.0, 1.0);
        update();
    });
    // On finish everything settles: full opacity, the bubble at its final place when it is
    // showing, and the ghost dropped.
    connect(motion_, &QVariantAnimation::finished, this, [this] {
        fadingIn_ = moving_ = false;
        setBubbleOpacity(1);
        if (!bubble_->isHidden() && moveTo_.isValid()) bubble_->setGeometry(moveTo_);
        ghost_ = QImage();
        update();
    });
    // Covers root now and is raised above its existing children; the event filter keeps both true
    // from then on.
    setGeometry(root->rect());
    raise();
    root->installEventFilter(this);
}

bool DSHintLayerView::eventFilter(QObject* watched, QEvent* event) {
    // Resize keeps the layer covering the window; ChildAdded raises it again, since a new child
    // would otherwise stack above it. Both can move dots, so the bubble is placed again.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        raise();
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void DSHintLayerView::publish(DSInfoDot* dot) {
    // Duplicates are ignored: a dot appears once in active_ however often it publishes.
    const bool known = std::any_of(active_.begin(), active_.end(), [&](const auto& d) { return d == dot; });
    if (!known) active_.emplace_back(dot);
    relayout();
}

void DSHintLayerView::withdraw(DSInfoDot* dot) {
    // Also drops entries whose dot has been destroyed, which QPointer reports as null.
    std::erase_if(active_, [&](const QPointer<DSInfoDot>& d) { return d.isNull() || d == dot; });
    relayout();
}

DSInfoDot* DSHintLayerView::current() const {
    // Tree order is view order: of several dots at once the last one wins.
    DSInfoDot* last = nullptr;
    // Scans every descendant of the parent rather than active_: active_ only says whether any dot
    // publishes, and the choice is made again from the tree.
    for (auto* dot : parentWidget()->findChildren<DSInfoDot*>())
        if (dot->publishes() && dot->isVisibleTo(parentWidget())) last = dot;
    return last;
}

void DSHintLayerView::setBubbleOpacity(double opacity) {
    opacity_->setOpacity(opacity);
    // At rest the bubble draws itself, not through the effect: an effect
    // also stands between the bubble and a render of the window.
    opacity_->setEnabled(opacity < 1);
}

bool DSHintLayerView::onScreen() const {
    // A hidden layer, a window with no native handle yet, or one that is not exposed all count as
    // off screen.
    const QWindow* handle = window()->windowHandle();
    return isVisible() && handle && handle->isExposed();
}

// A hidden bubble reads as 0 even when the effect's opacity is 1.
double DSHintLayerView::bubbleOpacity() const { return bubble_->isHidden() ? 0 : opacity_->opacity(); }

void DSHintLayerView::relayout() {
    // With nothing published, dot stays null and next stays empty, which the transition below
    // turns into a disappearance if a bubble is showing.
    DSInfoDot* dot = active_.empty() ? nullptr : current();
    std::optional<std::string> next;
    QRect target;
    if (dot) {
        // The dot's rect in the parent's coordinates, which are also the layer's, because the
        // layer covers the parent from its origin.
        const QRect r(dot->mapTo(parentWidget(), QPoint(0, 0)), dot->size());
        // place takes the left, top, right and bottom edges; a width of 0 or less leaves next
        // empty, as though the dot had no hint.
        const auto place = DSHintLayer::place(width(), height(), {double(r.left()), double(r.top()),
                                                                  double(r.left() + r.width()), double(r.top() + r.height())});
        const int w = static_cast<int>(std::round(place.width));
        if (w > 0) {
            next = dot->text().toStdString();
            bubble_->setText(dot->text());
            const int h = bubble_->heightAt(w);
            // edgeY is the bubble's top when it goes below the dot and its bottom otherwise; e.g.
            // edgeY 120 with h 40 placed above gives top 80.
            const int top = static_cast<int>(std::round(place.below ? place.edgeY : place.edgeY - h));
            target = QRect(static_cast<int>(std::round(place.x)), top, w, h);
        }
    }

    using T = DSHintLayer::Transition;
    // A hidden bubble counts as showing nothing, so the previous text in shown_ only matters while
    // the bubble is visible.
    auto transition = DSHintLayer::transition(!bubble_->isHidden() ? shown_ : std::nullopt, next);
    // Off screen there is nothing to animate: the bubble goes straight to
    // where it belongs.
    if (!onScreen() && (transition == T::appear || transition == T::change)) {
        // The animation and its flags are reset before showing, so no running handler moves or
        // fades the bubble afterwards.
        motion_->stop();
        fadingIn_ = moving_ = false;
        setBubbleOpacity(1);
        transition = T::reposition;
        bubble_->show();
    }
    switch (transition) {
    case T::none:
        break;
    // The bubble starts at opacity 0 in its final place and fades in; moveTo_ is set so the
    // finished handler leaves it there.
    case T::appear:
        motion_->stop();
        moving_ = false;
        fadingIn_ = true;
        ghost_ = QImage();
        setBubbleOpacity(0);
        bubble_->setGeometry(target);
        moveTo_ = target;
        bubble_->show();
        motion_->start();
        break;
    case T::disappear: {
        // The picture fades where the bubble was; the bubble itself is gone.
        // A window not on screen (or going away) has nothing to fade.
        const double from = opacity_->opacity();
        motion_->stop();
        fadingIn_ = moving_ = false;
        setBubbleOpacity(1);
        ghost_ = QImage();
        if (onScreen()) {
            ghostRect_ = bubble_->geometry();
            // The grab happens with the effect just disabled by setBubbleOpacity(1), so the
            // picture is taken at full opacity.
            ghost_ = bubble_->grab().toImage();
            ghostOpacity_ = from;
        }
        bubble_->hide();
        // An invalid moveTo_ keeps the finished handler from placing a hidden bubble.
        moveTo_ = QRect();
        // Without a ghost there is nothing to fade, so the motion stays stopped.
        if (!ghost_.isNull()) motion_->start();
        break;
    }
    // The bubble is already visible and already holds the new text from setText above; it slides
    // from its current geometry to the new target.
    case T::change:
        motion_->stop();
        ghost_ = QImage();
        fadingIn_ = false;
        setBubbleOpacity(1);
        moveFrom_ = bubble_->geometry();
        moveTo_ = target;
        moving_ = true;
        motion_->start();
        break;
    case T::reposition:
        // Same hint at a new place: follow it, without a motion of its own.
        moveTo_ = target;
        // While a move runs, only its end point changes, and the valueChanged handler carries the
        // bubble there.
        if (!moving_) bubble_->setGeometry(target);
        break;
    }
    // shown_ records the text now displayed, or empty when the hint went away.
    shown_ = next;
    if (bubble_->isVisible()) bubble_->raise();
    update();
}

void DSHintLayerView::paintShadow(QPainter& p, const QRect& bubble, double opacity) {
    if (bubble.isEmpty() || opacity <= 0) return;
    // The painter's horizontal device scale stands for the pixel ratio; a zero or negative value
    // falls back to 1.
    const double scale = p.deviceTransform().m11() > 0 ? p.deviceTransform().m11() : 1;
    const double margin = 2 * DSHintLayer::shadowRadius;
    const QSize logical(qRound(bubble.width() + 2 * margin), qRound(bubble.height() + 2 * margin));
    // The blurred image is cached in shadow_ and rebuilt only when the bubble's padded size or the
    // scale changes, because the blur is the costly part.
    if (shadow_.isNull() || shadow_.deviceIndependentSize().toSize() != logical ||
        !qFuzzyCompare(shadow_.devicePixelRatio(), scale))
        shadow_ = shadowImage(bubble.size(), scale);
    p.setOpacity(opacity);
    // Offset by the margin so the shape lands under the bubble, then shifted down by
    // shadowOffsetY.
    p.drawImage(QPointF(bubble.x() - margin, bubble.y() - margin + DSHintLayer::shadowOffsetY), shadow_);
}

// The ghost's shadow and picture share ghostOpacity_; the live bubble paints itself as a child, so
// only its shadow is drawn here, at the effect's opacity.
void DSHintLayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!ghost_.isNull()) {
        paintShadow(p, ghostRect_, ghostOpacity_);
        p.setOpacity(ghostOpacity_);
        p.drawImage(ghostRect_, ghost_);
    }
    if (!bubble_->isHidden()) paintShadow(p, bubble_->geometry(), opacity_->opacity());
}

} // namespace vantorel
