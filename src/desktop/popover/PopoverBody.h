#pragma once

#include <QWidget>

namespace vantorel {

// The common skeleton of the battery and charging screens: the bar, the
// card, the power groups and the footer, stacked in that order 8 points
// apart. A block left out takes no room; the body adds no margins.
class PopoverBody final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    PopoverBody(QWidget* bar, QWidget* card, QWidget* groups, QWidget* footer, QWidget* parent = nullptr);

    QWidget* bar() const { return bar_; }
    QWidget* card() const { return card_; }
    QWidget* groups() const { return groups_; }
    QWidget* footer() const { return footer_; }

private:
    QWidget* bar_;
    QWidget* card_;
    QWidget* groups_;
    QWidget* footer_;
};

} // namespace vantorel
