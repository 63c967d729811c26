#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "core/design/DSAppRow.h"

class QVariantAnimation;

namespace vantorel {

class AppIconCache;
class DSAppIconView;
class DSLabel;
class DSValue;

// One row of an application list. With an action the whole row is one
// button (pointer, Space or Return); without one it takes no input at all.
// Names from outside are plain text: cut with an ellipsis on one line,
// shown whole in the tooltip, never read as markup.
class DSAppRowView final : public QWidget {
    Q_OBJECT
public:
    explicit DSAppRowView(DSAppRow row, std::function<void()> action = {}, QWidget* parent = nullptr,
                          AppIconCache* cache = nullptr);

    const DSAppRow& row() const { return row_; }
    bool leads() const { return static_cast<bool>(action_); }
    bool isHovered() const { return hovered_; }
    // The chevron's symbol, when one is drawn.
    std::optional<QString> chevron() const;

    DSLabel* titleLabel() const { return title_; }
    DSLabel* actionLabel() const { return actionTitle_; }
    DSValue* valueView() const { return value_; }
    DSValue* secondaryValueView() const { return secondary_; }
    DSLabel* noteLabel() const { return note_; }
    QWidget* content() const { return content_; }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHovered(bool hovered);

    DSAppRow row_;
    std::function<void()> action_;
    QWidget* content_;
    DSAppIconView* icon_;
    DSLabel* title_;
    DSLabel* subtitle_ = nullptr;
    DSLabel* note_ = nullptr;
    DSLabel* actionTitle_ = nullptr;
    DSValue* value_ = nullptr;
    DSValue* secondary_ = nullptr;
    bool hovered_ = false;
    bool pressed_ = false;
    double hoverLevel_ = 0;
    double hoverFrom_ = 0;
    double hoverTo_ = 0;
    QVariantAnimation* animation_;
};

} // namespace vantorel
