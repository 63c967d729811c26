#pragma once

#include <QWidget>

#include <functional>

#include "core/design/DSDrawNowBlock.h"

namespace vantorel {

class DSPowerBarView;

// What the whole machine draws now as a power bar; hidden, taking no space,
// while there is no draw to show.
class DSDrawNowBlockView final : public QWidget {
    Q_OBJECT
public:
    // `onInfo` runs when the bar's info dot is clicked.
    explicit DSDrawNowBlockView(DSDrawNowBlock block, QWidget* parent = nullptr, std::function<void()> onInfo = {});

    void setBlock(const DSDrawNowBlock& block);
    const DSDrawNowBlock& block() const { return block_; }
    DSPowerBarView* powerBar() const { return bar_; }

private:
    void refresh();

    DSDrawNowBlock block_;
    DSPowerBarView* bar_;
    bool shown_ = true;
};

} // namespace vantorel
