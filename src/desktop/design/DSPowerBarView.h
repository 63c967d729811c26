#pragma once

#include <QWidget>

#include "core/design/DSPowerBar.h"

namespace vantorel {

class DSBarLegendView;
class DSLabel;
class DSSplitBarView;
class DSValue;

// A titled total over a split bar, the legend lines under it and an
// optional one-line caption.
class DSPowerBarView final : public QWidget {
    Q_OBJECT
public:
    explicit DSPowerBarView(DSPowerBar bar, QWidget* parent = nullptr);

    void setBar(const DSPowerBar& bar);
    const DSPowerBar& bar() const { return bar_; }

private:
    void refresh();

    DSPowerBar bar_;
    DSLabel* title_;
    DSLabel* caption_;
    DSValue* total_;
    DSSplitBarView* split_;
    DSBarLegendView* legend_;
    DSLabel* legendCaption_;
};

} // namespace vantorel
