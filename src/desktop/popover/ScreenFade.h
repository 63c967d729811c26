#pragma once

#include <QPixmap>
#include <QWidget>

#include "core/design/DSMotion.h"

class QVariantAnimation;

namespace vantorel {

// The picture of what a widget showed before it changed, laid over it and
// faded out, so the old content gives way to the new instead of jumping.
// It takes no clicks and deletes itself when the fade is over.
class ScreenFade final : public QWidget {
    Q_OBJECT
public:
    // Lays `before` on `host` at `at` and fades it out with `motion`.
    static ScreenFade* start(QWidget* host, QPoint at, QPixmap before, const DSMotion& motion);

    double opacity() const { return opacity_; }
    QVariantAnimation* motion() const { return motion_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScreenFade(QWidget* host, QPixmap before, const DSMotion& motion);

    QPixmap before_;
    double opacity_ = 1;
    QVariantAnimation* motion_;
};

} // namespace vantorel
