#pragma once

#include <QWidget>

#include "core/design/DSChartLegend.h"

namespace vantorel {

// The legend under a line chart, on one line: the samples in their series'
// colours, the titles in the tertiary text colour.
class DSChartLegendView final : public QWidget {
    Q_OBJECT
public:
    explicit DSChartLegendView(DSChartLegend legend, QWidget* parent = nullptr);

    void setLegend(const DSChartLegend& legend);
    const DSChartLegend& legend() const { return legend_; }
    std::vector<DSChartLegend::Entry> entries() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSChartLegend legend_;
};

} // namespace vantorel
