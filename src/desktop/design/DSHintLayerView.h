#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace vantorel {

class DSInfoBubble;
class DSInfoDot;

// One per window: lies over the window's whole content, takes no pointer
// events, and shows the bubble of the hovered (or pinned) info dot placed
// against the window's own bounds.
class DSHintLayerView final : public QWidget {
    Q_OBJECT
public:
    // Installs a layer over `root`, following its size.
    static DSHintLayerView* install(QWidget* root);
    // The layer of the window a widget is in, if one is installed.
    static DSHintLayerView* of(const QWidget* widget);

    void publish(DSInfoDot* dot);
    void withdraw(DSInfoDot* dot);
    // The dot whose hint is shown: the last one in view order.
    DSInfoDot* current() const;
    DSInfoBubble* bubble() const { return bubble_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DSHintLayerView(QWidget* root);
    void relayout();

    DSInfoBubble* bubble_;
    std::vector<QPointer<DSInfoDot>> active_;
};

} // namespace vantorel
