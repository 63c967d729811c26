#pragma once

#include <QPainterPath>
#include <QWidget>

#include <functional>

#include "core/design/DSWindowList.h"

namespace vantorel {

// Rows stacked in one rounded, lightly filled panel with hairline separators
// between them, indented on the leading side. An empty list shows nothing.
class DSWindowListView final : public QWidget {
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget*(int index)>;

    DSWindowListView(int count, const RowBuilder& row, double separatorInset = DSWindowList::defaultSeparatorInset,
                     QWidget* parent = nullptr);

    int count() const { return count_; }
    QWidget* row(int index) const;
    // The separators, top to bottom.
    QList<QWidget*> separators() const;
    double separatorInset() const { return separatorInset_; }
    // The panel's rounded rectangle in this widget's coordinates.
    QPainterPath panelShape() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    double separatorInset_;
    QList<QWidget*> rows_;
    QList<QWidget*> separators_;
};

} // namespace vantorel
