#pragma once

#include <QWidget>

#include "core/design/DSBandChart.h"

namespace vantorel {

// Equal-width columns for a few ordered counts with each one's share under
// it and a caption at either end. Assistive tools read it as a chart of its
// summary.
class DSBandChartView final : public QWidget {
    Q_OBJECT
public:
    explicit DSBandChartView(DSBandChart chart, QWidget* parent = nullptr);

    void setChart(const DSBandChart& chart);
    const DSBandChart& chart() const { return chart_; }
    // Each column's rectangle at the current width.
    std::vector<QRectF> columns() const;
    // The captions' span and each band's share: its accessible summary.
    QString summary() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSBandChart chart_;
};

} // namespace vantorel
