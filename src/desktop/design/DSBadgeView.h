#pragma once

#include <QWidget>

#include "core/design/DSBadge.h"

class QPainter;

namespace vantorel {

// Draws a badge at its ideal size: it never wraps, truncates or stretches.
class DSBadgeView final : public QWidget {
    Q_OBJECT
public:
    explicit DSBadgeView(DSBadge badge, QWidget* parent = nullptr);

    const DSBadge& badge() const { return badge_; }
    QString shownTitle() const;
    QSize sizeHint() const override;
    // For lists that paint their rows: the badge's size, and the badge
    // drawn with its top-left corner at `origin`.
    static QSizeF size(const DSBadge& badge);
    static void paint(QPainter& painter, QPointF origin, const DSBadge& badge, const QPalette& palette);
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSBadge badge_;
};

} // namespace vantorel
