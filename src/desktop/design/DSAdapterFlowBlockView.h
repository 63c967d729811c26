#pragma once

#include <QWidget>

#include "core/design/DSAdapterFlowBlock.h"

namespace vantorel {

class DSPowerBarView;

// Where the adapter's watts go, drawn as a titled power bar; the title's
// explanation shows as its tooltip.
class DSAdapterFlowBlockView final : public QWidget {
    Q_OBJECT
public:
    explicit DSAdapterFlowBlockView(DSAdapterFlowBlock block, QWidget* parent = nullptr);

    void setBlock(const DSAdapterFlowBlock& block);
    const DSAdapterFlowBlock& block() const { return block_; }
    DSPowerBarView* powerBar() const { return bar_; }

private:
    DSAdapterFlowBlock block_;
    DSPowerBarView* bar_;
};

} // namespace vantorel
