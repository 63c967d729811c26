#include "desktop/stats/StatsPageView.h"

#include <QScrollArea>

#include "desktop/stats/PageCrossfade.h"

namespace vantorel {

void StatsPageView::withContentMotion(const std::function<void()>& change) {
    QWidget* viewport = parentWidget();
    // The scroll view's viewport the page is shown in, when it is on screen.
    while (viewport && !qobject_cast<QScrollArea*>(viewport->parentWidget())) viewport = viewport->parentWidget();
    const QPixmap before = viewport && isVisible() ? viewport->grab() : QPixmap();
    change();
    if (viewport) PageCrossfade::start(viewport, before);
}

} // namespace vantorel
