#pragma once

#include <QWidget>

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "core/design/DSBarChart.h"

namespace vantorel {

// Stacked columns over an axis line, with a date scale or free labels, the
// average rule, the ceiling mark and the two-entry legend. The caller keeps
// the selection: a click hands it the column's id, or none for the selected
// one, and the caller passes it back in the chart.
class DSBarChartView final : public QWidget {
    Q_OBJECT
public:
    using AxisFormatter = std::function<QString(Instant)>;
    using OnSelect = std::function<void(std::optional<Instant>)>;

    explicit DSBarChartView(DSBarChart chart, AxisFormatter axisFormatter = {}, OnSelect onSelect = {},
                            QWidget* parent = nullptr);

    void setChart(const DSBarChart& chart);
    const DSBarChart& chart() const { return chart_; }
    // The column under a point of the plot, if any.
    std::optional<std::size_t> columnAt(QPointF point) const;
    // Keyboard and assistive access: arrows move between columns, Return or
    // Space selects; each column is read as its label and its two parts.
    int columnCount() const { return static_cast<int>(chart_.bars.size()); }
    int focusedColumn() const { return focused_; }
    QRect columnRect(int index) const;
    // A column's axis label (empty when it has none) and what it reads as.
    QString columnLabel(int index) const;
    QString columnText(int index) const;
    // What the chart shows, in a line: the span of its columns, the highest
    // one, the average and what the top of the plot stands for. Its
    // accessible description, and its name unless the caller names it.
    QString summary() const;
    bool selectsColumns() const { return static_cast<bool>(onSelect_); }
    void activateColumn(int index);

    // Where the marks' labels sit: the ceiling's in the top-trailing corner,
    // the average's above its rule, or below it when the ceiling's label or
    // the plot's top is in the way; the two never overlap.
    std::optional<QRectF> ceilingLabelRect() const;
    std::optional<QRectF> averageLabelRect() const;
    // The labels under the columns, left to right; x and width of each box.
    // Dates label every stride-th column, with the stride widened until no
    // two labels come within 4 points; `tick` is the tick's x.
    struct AxisLabel {
        std::size_t index = 0;
        QString text;
        QRectF box;
        std::optional<double> tick;
    };
    std::vector<AxisLabel> axisLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double axisHeight() const;
    double legendTop() const;
    void paintColumns(QPainter& p);
    void paintAxis(QPainter& p);
    void paintMarks(QPainter& p);

    DSBarChart chart_;
    AxisFormatter axisFormatter_;
    OnSelect onSelect_;
    QWidget* legend_;
    int focused_ = 0;
};

} // namespace vantorel
