#pragma once

#include <QWidget>

#include <functional>

#include "core/design/DSPowerBar.h"

namespace vantorel {

class DSBarLegendView;
class DSLabel;
class DSListHeadCaptionView;
class DSListHeadView;
class DSSplitBarView;
class DSValue;

// A titled total over a split bar, the legend lines under it and an
// optional one-line caption. The head is a list head: the title, the info
// dot behind `info` (a click runs `onInfo`), the caption and the total.
class DSPowerBarView final : public QWidget {
    Q_OBJECT
public:
    explicit DSPowerBarView(DSPowerBar bar, QWidget* parent = nullptr, std::function<void()> onInfo = {});

    void setBar(const DSPowerBar& bar);
    const DSPowerBar& bar() const { return bar_; }
    DSListHeadView* head() const { return head_; }
    DSListHeadCaptionView* caption() const { return caption_; }
    DSValue* total() const { return total_; }
    DSLabel* legendCaption() const { return legendCaption_; }

private:
    void refresh();
    void rebuildHead();

    DSPowerBar bar_;
    std::function<void()> onInfo_;
    QWidget* accessory_;
    DSListHeadView* head_ = nullptr;
    DSListHeadCaptionView* caption_ = nullptr;
    DSValue* total_;
    DSSplitBarView* split_;
    DSBarLegendView* legend_;
    DSLabel* legendCaption_;
};

} // namespace vantorel
