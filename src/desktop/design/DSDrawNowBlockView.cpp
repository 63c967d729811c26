/*
 * Shows the machine's current draw as a single power bar, hiding the whole widget while the block
 * has no bar. setBlock() ignores equal blocks; refresh() passes any bar data on to the bar view
 * and changes visibility only when the presence of a bar changes.
 */
#include "desktop/design/DSDrawNowBlockView.h"

#include <QVBoxLayout>

#include "desktop/design/DSPowerBarView.h"

namespace vantorel {

DSDrawNowBlockView::DSDrawNowBlockView(DSDrawNowBlock block, QWidget* parent, std::function<void()> onInfo)
    : QWidget(parent), block_(block), bar_(new DSPowerBarView({}, this, std::move(onInfo))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
    // Hidden widgets keep their slot unless told otherwise.
    auto policy = sizePolicy();
    // Without this the layout would keep an empty slot where the hidden bar block was.
    policy.setRetainSizeWhenHidden(false);
    setSizePolicy(policy);
    refresh();
}

void DSDrawNowBlockView::setBlock(const DSDrawNowBlock& block) {
    if (block == block_) return;
    block_ = block;
    refresh();
}

void DSDrawNowBlockView::refresh() {
    const auto bar = block_.powerBar();
    // With no bar the previous bar data stays in the view, only hidden.
    if (bar) bar_->setBar(*bar);
    // shown_ starts true, so a first block without a bar still reaches setVisible(false).
    if (bar.has_value() == shown_) return;
    shown_ = bar.has_value();
    setVisible(shown_);
}

} // namespace vantorel
