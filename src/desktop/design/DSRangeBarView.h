#pragma once

#include <QWidget>

#include "core/design/DSRangeBar.h"
#include "desktop/design/DSRichLine.h"

namespace vantorel {

class DSLabel;

// Where one or two temperatures lie within a span: a track warming towards
// its end, a tall and an optional short marker, the bounds and a legend.
class DSRangeBarView final : public QWidget {
    Q_OBJECT
public:
    explicit DSRangeBarView(DSRangeBar bar, QWidget* parent = nullptr);

    void setBar(const DSRangeBar& bar);
    const DSRangeBar& bar() const { return bar_; }
    // The legend's runs: per entry a swatch's gap, then its phrase.
    static std::vector<DSRichLine::Run> legendRuns(const std::vector<DSRangeLegend::Item>& items);
    // Centre of a marker on a track `width` wide.
    double markerX(double value, double width) const { return width * bar_.fraction(value); }

private:
    void refresh();

    DSRangeBar bar_;
    QWidget* track_;
    DSLabel* lower_;
    DSLabel* upper_;
    DSRichLine* legend_;
};

} // namespace vantorel
