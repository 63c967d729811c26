#pragma once

#include "core/design/DSBarLegend.h"
#include "desktop/design/DSRichLine.h"

namespace vantorel {

// The legend under a bar: one flowing paragraph, per entry a coloured dot
// and its phrase with the value set apart.
class DSBarLegendView final : public QWidget {
    Q_OBJECT
public:
    explicit DSBarLegendView(DSBarLegend legend, QWidget* parent = nullptr);

    void setLegend(DSBarLegend legend);
    const DSBarLegend& legend() const { return legend_; }
    // The paragraph's runs, in order.
    static std::vector<DSRichLine::Run> runs(const DSBarLegend& legend);
    QString plainText() const { return line_->plainText(); }

private:
    DSBarLegend legend_;
    DSRichLine* line_;
};

} // namespace vantorel
