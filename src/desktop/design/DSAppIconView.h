#pragma once

#include <QWidget>

#include "core/design/DSAppIcon.h"

class QPainter;

namespace vantorel {

class AppIconCache;

// The square icon in front of an item: the application's icon from the
// icon cache, the theme's generic application icon while there is none, or a
// symbol in its tint. Hidden from assistive tools; the row's title names the item.
class DSAppIconView final : public QWidget {
    Q_OBJECT
public:
    explicit DSAppIconView(DSAppIcon icon, QWidget* parent = nullptr, AppIconCache* cache = nullptr);

    void setIcon(const DSAppIcon& icon);
    const DSAppIcon& icon() const { return icon_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws an icon into a frame whose top-left corner is `origin`.
    static void paint(QPainter& painter, QPointF origin, const DSAppIcon& icon, AppIconCache& cache,
                      const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconCache& cache() const;

    DSAppIcon icon_;
    AppIconCache* cache_;
};

} // namespace vantorel
