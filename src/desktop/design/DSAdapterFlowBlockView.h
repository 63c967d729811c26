#pragma once

#include <QWidget>

#include <functional>

#include "core/design/DSAdapterFlowBlock.h"

namespace vantorel {

class DSPowerBarView;

// Where the adapter's watts go, drawn as a titled power bar; the head's info
// dot explains the bar and, when given, opens the explanation of the measuring.
class DSAdapterFlowBlockView final : public QWidget {
    Q_OBJECT
public:
    explicit DSAdapterFlowBlockView(DSAdapterFlowBlock block, QWidget* parent = nullptr,
                                    std::function<void()> onOpenMethodology = {});

    void setBlock(const DSAdapterFlowBlock& block);
    const DSAdapterFlowBlock& block() const { return block_; }
    DSPowerBarView* powerBar() const { return bar_; }

private:
    DSAdapterFlowBlock block_;
    DSPowerBarView* bar_;
};

} // namespace vantorel
