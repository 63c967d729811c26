#pragma once

#include <QWidget>

#include "core/design/DSSplitBar.h"

namespace vantorel {

// Draws a split bar: a neutral track as wide as offered, the segments on it
// from the leading edge. Hidden from accessibility; the legend around it
// carries the words.
class DSSplitBarView final : public QWidget {
    Q_OBJECT
public:
    explicit DSSplitBarView(DSSplitBar bar, QWidget* parent = nullptr);

    void setBar(const DSSplitBar& bar);
    const DSSplitBar& bar() const { return bar_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSSplitBar bar_;
};

} // namespace vantorel
