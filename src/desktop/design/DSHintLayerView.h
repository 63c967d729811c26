#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace vantorel {

class DSInfoBubble;
class DSInfoDot;

// One per window: lies over the window's whole content, takes no pointer
// events, and shows the bubble of the hovered (or pinned) info dot placed
// against the window's own bounds. The bubble fades in and out and moves to
// a new dot with the micro motion; a bubble that fades out is hidden at once
// and only its picture lingers, so `bubble()` always tells the current hint.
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
    // The running fade or move, if any (its end can be forced in tests).
    QVariantAnimation* motion() const { return motion_; }
    // The bubble's opacity now: 0 while it starts to fade in, 1 at rest.
    double bubbleOpacity() const;
    // Whether the picture of a bubble that went away is still fading.
    bool isFadingOut() const { return !ghost_.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit DSHintLayerView(QWidget* root);
    void relayout();
    // Shown in an exposed window: only then do changes animate.
    bool onScreen() const;
    void setBubbleOpacity(double opacity);
    void paintShadow(QPainter& p, const QRect& bubble, double opacity);

    DSInfoBubble* bubble_;
    QGraphicsOpacityEffect* opacity_;
    QVariantAnimation* motion_;
    std::vector<QPointer<DSInfoDot>> active_;
    std::optional<std::string> shown_;
    // A move from one dot's place to another's.
    QRect moveFrom_, moveTo_;
    bool moving_ = false;
    bool fadingIn_ = false;
    // The last picture of a bubble that disappeared, where it was.
    QImage ghost_;
    QRect ghostRect_;
    double ghostOpacity_ = 0;
    QImage shadow_;
};

} // namespace vantorel
