#pragma once

#include <QWidget>

#include "core/design/DSLineChart.h"

namespace vantorel {

// Draws a line chart at the width it is given; no input, no animation.
class DSLineChartView final : public QWidget {
    Q_OBJECT
public:
    explicit DSLineChartView(DSLineChart chart, QWidget* parent = nullptr);

    void setChart(const DSLineChart& chart);
    const DSLineChart& chart() const { return chart_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSLineChart chart_;
};

} // namespace vantorel
