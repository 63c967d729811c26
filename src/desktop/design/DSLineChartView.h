#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <vector>

#include "core/design/DSLineChart.h"

namespace vantorel {

// Draws a line chart at the width it is given; no input, no animation. The
// picture is kept between paints and redrawn only when the chart, the size,
// the scale or the palette changes: a day of points is too many to stroke
// on every expose.
class DSLineChartView final : public QWidget {
    Q_OBJECT
public:
    explicit DSLineChartView(DSLineChart chart, QWidget* parent = nullptr);

    void setChart(const DSLineChart& chart);
    const DSLineChart& chart() const { return chart_; }

    // Where the grid lines' titles are drawn, at a width; the curves leave
    // these boxes clear so a title stays readable where a curve crosses it.
    QList<QRectF> gridTitleBoxes(double width) const;
    // The tick labels drawn at a width, left to right. A label that would
    // touch the one before it is left out.
    struct TickLabel {
        std::size_t tick = 0;
        double x = 0;
        double width = 0;
    };
    std::vector<TickLabel> tickLabels(double width) const;
    // The span of its ticks and its grid's titles: what assistive tools
    // read it as.
    QString summary() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void draw(QPainter& p) const;

    DSLineChart chart_;
    QImage picture_;
    qint64 pictureKey_ = 0;
};

} // namespace vantorel
