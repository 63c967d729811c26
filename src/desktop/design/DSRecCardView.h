#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "core/design/DSRecCard.h"

namespace vantorel {

class AppIconCache;
class DSAppIconView;
class DSInfoDot;
class DSLabel;

// The raised card of one finding. The caller hands in the widgets it owns
// the look of: the figure at the title row's end, the buttons and a footer;
// any may be absent.
class DSRecCardView final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QWidget* value = nullptr;
        std::vector<QWidget*> actions{};
        QWidget* footer = nullptr;
    };

    DSRecCardView(DSRecCard card, Parts parts, std::function<void()> onTitleInfo = {}, QWidget* parent = nullptr,
                  AppIconCache* cache = nullptr);

    // The icon before the title, when the card has one.
    DSAppIconView* icon() const { return icon_; }

    const DSRecCard& card() const { return card_; }
    // The title as laid out at the card's width, one entry per line (at
    // most two, the second cut with an ellipsis when the title is longer).
    QStringList titleLines() const;
    QWidget* titleRow() const { return row_; }
    QWidget* titleText() const;
    DSInfoDot* infoDot() const { return dot_; }
    DSLabel* subLine() const { return sub_; }
    QWidget* actionsRow() const { return actions_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DSRecCard card_;
    DSLabel* label_;
    QWidget* row_;
    QWidget* title_;
    DSInfoDot* dot_ = nullptr;
    DSAppIconView* icon_ = nullptr;
    DSLabel* sub_ = nullptr;
    QWidget* actions_ = nullptr;
    QWidget* footer_ = nullptr;
};

} // namespace vantorel
