/*
 * Shows an adapter flow block as a single power bar filling a margin-free vertical layout.
 * setBlock keeps the stored block and the bar in step.
 */
#include "desktop/design/DSAdapterFlowBlockView.h"

#include <QVBoxLayout>

#include "desktop/design/DSPowerBarView.h"

namespace vantorel {

DSAdapterFlowBlockView::DSAdapterFlowBlockView(DSAdapterFlowBlock block, QWidget* parent,
                                               std::function<void()> onOpenMethodology)
    : QWidget(parent),
      block_(std::move(block)),
      bar_(new DSPowerBarView(block_.powerBar(), this, std::move(onOpenMethodology))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
    // Maximum vertical policy keeps the block from growing taller than the bar's hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void DSAdapterFlowBlockView::setBlock(const DSAdapterFlowBlock& block) {
    // An equal block leaves the bar untouched.
    if (block == block_) return;
    block_ = block;
    bar_->setBar(block_.powerBar());
}

} // namespace vantorel
