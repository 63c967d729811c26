/*
 * Animates a section that opens and closes under a header button. A click or setExpanded() starts
 * an animation from the current progress toward 0 or 1; each step updates progress_ and calls
 * place(), which sizes the header, the clipping viewport and the content, sets the content's
 * opacity, and fixes the section's height to header plus the shown part. The header repaints from
 * chevronAngle() on every step. Event filters on the content and a caller's header re-run place()
 * when their layouts change, so the height follows them.
 */
#include "desktop/design/DSDisclosureSectionView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSAnimation.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSFocusRing.h"
#include "desktop/design/DSGlyph.h"
#include "desktop/design/DSLabel.h"

namespace vantorel {

namespace {

// The title's left margin is kPadX + kChevron + kGap = 12 + 9 + 6 = 27, leaving room for the
// chevron drawn at the left.
constexpr int kPadX = 12;
constexpr int kPadY = 6;
constexpr int kGap = 6;
constexpr double kChevron = 9;

// The header row: a plain button over its whole padded area, the chevron
// drawn turned by the section's progress.
class Header final : public QAbstractButton {
public:
    Header(DSDisclosureSectionView* section) : QAbstractButton(section), section_(section) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The glyph is drawn centred on the origin after translating to the chevron's centre, so
    // rotating by 0–90 degrees turns it in place instead of swinging it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = DSColorResolver::color(DSColor::textSecondary, palette());
        const QPointF centre(kPadX + kChevron / 2, height() / 2.0);
        painter.translate(centre);
        painter.rotate(section_->chevronAngle());
        DSGlyph::paint(painter, QRectF(-kChevron / 2, -kChevron / 2, kChevron, kChevron),
                       QStringLiteral("chevron.right"), DSGlyphSize::small, ink);
        // Reset before the focus ring so the ring follows the unrotated button rectangle.
        painter.resetTransform();
        if (hasFocus()) DSFocusRing::paint(painter, QRectF(rect()), 6, palette());
    }

private:
    DSDisclosureSectionView* section_;
};

} // namespace

// A null content becomes an empty, unparented widget that setUp() later puts inside the viewport.
DSDisclosureSectionView::DSDisclosureSectionView(const QString& title, bool isExpanded, QWidget* content,
                                                 QWidget* parent)
    : QWidget(parent),
      expanded_(isExpanded),
      progress_(isExpanded ? 1 : 0),
      header_(new Header(this)),
      title_(new DSLabel(title, DSText::callout, DSColor::textSecondary, header_)),
      viewport_(new QWidget(this)),
      content_(content ? content : new QWidget),
      animation_(DSAnimation::make(DSMotion::content, this)) {
    title_->setMaximumLines(1);
    auto* row = new QHBoxLayout(header_);
    // Only the title sits in the layout; the chevron is painted in the left margin by
    // Header::paintEvent.
    row->setContentsMargins(kPadX + static_cast<int>(kChevron) + kGap, kPadY, kPadX, kPadY);
    row->setSpacing(0);
    row->addWidget(title_, 1);
    header_->setAccessibleName(title);
    setUp();
}

DSDisclosureSectionView::DSDisclosureSectionView(QAbstractButton* header, bool isExpanded, QWidget* content,
                                                 QWidget* parent)
    : QWidget(parent),
      expanded_(isExpanded),
      progress_(isExpanded ? 1 : 0),
      header_(header),
      viewport_(new QWidget(this)),
      content_(content ? content : new QWidget),
      animation_(DSAnimation::make(DSMotion::content, this)) {
    // Reparenting makes the section own the caller's header; the filter lets a header whose size
    // changes re-run place().
    header_->setParent(this);
    header_->installEventFilter(this);
    setUp();
}

void DSDisclosureSectionView::setUp() {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The checked state mirrors expanded_ so the button reports open or closed state; clicks go
    // through setExpanded so the animation and the signal follow.
    header_->setCheckable(true);
    header_->setChecked(expanded_);
    connect(header_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });

    // Content lives inside the viewport, which clips it while it is placed partly above the
    // viewport's top edge.
    content_->setParent(viewport_);
    content_->installEventFilter(this);
    auto* fade = new QGraphicsOpacityEffect(content_);
    fade->setOpacity(progress_);
    content_->setGraphicsEffect(fade);
    // The effect is only enabled while partly faded in, so fully shown content paints without it.
    fade->setEnabled(progress_ < 1);
    viewport_->setVisible(expanded_);

    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The animation value interpolates between from_ and to_, so a reversal starts where the
        // content is: from 0.4 to 0, a value v gives 0.4 − 0.4v.
        progress_ = from_ + (to_ - from_) * v.toDouble();
        place();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // Pins progress exactly to the target so rounding in the last step cannot leave it short
        // of 0 or 1.
        progress_ = to_;
        place();
    });
    place();
}

void DSDisclosureSectionView::setExpanded(bool expanded) {
    // Unchanged values return early, so the signal fires only on a real change.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    header_->setChecked(expanded_);
    // Stopped before reading progress_, so from_ is the position the content has reached when a
    // running animation is reversed.
    animation_->stop();
    from_ = progress_;
    to_ = expanded_ ? 1 : 0;
    animation_->start();
    Q_EMIT expandedChanged(expanded_);
}

int DSDisclosureSectionView::contentHeight() const {
    // Width is at least 1 so heightForWidth is never asked about zero width before the first
    // resize.
    const int w = std::max(width(), 1);
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
    return std::max(h, 0);
}

int DSDisclosureSectionView::headerHeight() const {
    return header_->hasHeightForWidth() ? header_->heightForWidth(std::max(width(), 1)) : header_->sizeHint().height();
}

QSize DSDisclosureSectionView::sizeHint() const {
    // The visible part is rounded: progress 0.5 of a 101-pixel content shows 51 pixels.
    const int shown = static_cast<int>(std::lround(progress_ * contentHeight()));
    return QSize(std::max(header_->sizeHint().width(), content_->sizeHint().width()), headerHeight() + shown);
}

QSize DSDisclosureSectionView::minimumSizeHint() const {
    // The minimum height equals the hint, so a layout cannot squeeze the section below header plus
    // shown content.
    return QSize(header_->minimumSizeHint().width(), sizeHint().height());
}

void DSDisclosureSectionView::place() {
    const int head = headerHeight();
    const int full = contentHeight();
    // Recomputed from the current width each call, so wrapping content gets its new full height
    // after a resize.
    const int shown = static_cast<int>(std::lround(progress_ * full));
    header_->setGeometry(0, 0, width(), head);
    viewport_->setGeometry(0, head, width(), shown);
    // Slides down from under the header as it comes in.
    content_->setGeometry(0, shown - full, width(), full);
    // A zero-height viewport is also hidden, so collapsed content takes no focus and paints
    // nothing.
    viewport_->setVisible(shown > 0);
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect())) {
        fade->setOpacity(progress_);
        // Whole content paints directly.
        fade->setEnabled(progress_ < 1);
    }
    // Fixing the height each step makes the parent layout give the section exactly header plus
    // shown content, not more or less.
    setFixedHeight(head + shown);
    updateGeometry();
    // Repaints the chevron, since its angle changed with progress_.
    header_->update();
}

void DSDisclosureSectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool DSDisclosureSectionView::eventFilter(QObject* watched, QEvent* event) {
    // Re-places when the content or header asks for a new layout, so their new heights take effect
    // even when nothing is animating.
    if ((watched == content_ || watched == header_) && event->type() == QEvent::LayoutRequest) place();
    return QWidget::eventFilter(watched, event);
}

} // namespace vantorel
