#pragma once

#include <QPixmap>
#include <QWidget>

namespace vantorel {

// The page that was on screen, laid over the new one and faded away with the
// content motion: a change of page never shows a blank frame and never
// jumps. It lets every click through to the new page.
class PageCrossfade final : public QWidget {
    Q_OBJECT
public:
    // Covers `viewport` with `previous` (its picture before the change) and
    // fades it out; a null picture starts nothing.
    static PageCrossfade* start(QWidget* viewport, const QPixmap& previous);
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PageCrossfade(QPixmap previous, QWidget* viewport);

    QPixmap previous_;
    double opacity_ = 1;
};

} // namespace vantorel
