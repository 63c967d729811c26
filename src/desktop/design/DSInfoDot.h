#pragma once

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace vantorel {

// A small "info.circle" next to a title or figure. While the pointer rests
// on it, while the Tab key has brought focus to it or while pinned, its hint
// is shown by the window's hint layer; a click, Space or Return runs `onTap`
// when given and does not pin. Assistive tools read the hint as its name: a
// button when it has `onTap`, text otherwise.
class DSInfoDot final : public QWidget {
    Q_OBJECT
public:
    explicit DSInfoDot(const QString& text, std::function<void()> onTap = {}, bool isPinned = false,
                       QWidget* parent = nullptr);
    ~DSInfoDot() override;

    QString text() const { return text_; }
    bool isHovered() const { return hovered_; }
    bool hasTap() const { return static_cast<bool>(onTap_); }
    bool publishes() const { return hovered_ || pinned_ || tabbedTo_; }
    // Runs `onTap`, if given.
    void trigger();
    // The glyph's colour now: it turns from tertiary to secondary ink (and
    // back) with the micro motion.
    QColor glyphColor() const;
    QVariantAnimation* hoverMotion() const { return motion_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setHovered(bool hovered);
    void republish();

    QString text_;
    std::function<void()> onTap_;
    bool pinned_;
    bool hovered_ = false;
    // Focus from the keyboard shows the hint; the focus a window hands its
    // first control on opening does not.
    bool tabbedTo_ = false;
    // 0 at rest, 1 hovered.
    double mix_ = 0;
    double mixFrom_ = 0;
    QVariantAnimation* motion_;
};

} // namespace vantorel
