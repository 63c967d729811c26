#include "desktop/design/DSBadgeView.h"

#include <QPainter>

#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSColorResolver.h"
#include "desktop/design/DSShape.h"
#include "desktop/design/DSTypography.h"

namespace vantorel {

namespace {
constexpr double kPadX = 6;
constexpr double kPadY = 2;
constexpr double kDot = 5;
constexpr double kDotGap = 5;
} // namespace

DSBadgeView::DSBadgeView(DSBadge badge, QWidget* parent) : QWidget(parent), badge_(std::move(badge)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(badge_.title));
}

QString DSBadgeView::shownTitle() const { return QString::fromStdString(badge_.title).toUpper(); }

QSize DSBadgeView::sizeHint() const {
    const QFont font = DSTypography::font(DSText::caption);
    double w = DSTypography::advance(font, shownTitle(), false) + 2 * kPadX;
    if (badge_.showsDot) w += kDot + kDotGap;
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(DSTypography::lineBox(DSText::caption) + 2 * kPadY))};
}

void DSBadgeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto colors = DSBadge::colors(badge_.tone);
    QColor background = DSColorResolver::color(colors.background, palette());
    if (colors.tinted) background = DSColorResolver::tint(background);
    const QColor foreground = DSColorResolver::color(colors.foreground, palette());
    p.fillPath(DSShape::capsule(QRectF(rect())), background);
    double x = kPadX;
    const double line = DSTypography::lineBox(DSText::caption);
    if (badge_.showsDot) {
        p.setPen(Qt::NoPen);
        p.setBrush(foreground);
        p.drawEllipse(QRectF(x, kPadY + (line - kDot) / 2, kDot, kDot));
        x += kDot + kDotGap;
    }
    p.setPen(foreground);
    DSTypography::drawLine(p, QPointF(x, kPadY + DSTypography::baselineOffset(DSText::caption)),
                           DSTypography::font(DSText::caption), shownTitle(), false);
}

} // namespace vantorel
