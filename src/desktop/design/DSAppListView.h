#pragma once

#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/design/DSAppList.h"

class QVBoxLayout;
class QVariantAnimation;

namespace vantorel {

// A rounded block stacking the rows a callback builds, with hairlines
// between them. A row that leads somewhere (a row with an action, or one
// holding such a row) lights up under the pointer; the light follows the
// block's corners. How the block meets its neighbours comes from
// DSListJoinEnvironment.
class DSAppListView final : public QWidget {
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget*(int index)>;

    DSAppListView(int count, RowBuilder row, std::optional<std::vector<std::string>> ids = std::nullopt,
                  bool nested = false, QWidget* parent = nullptr);

    // Builds the rows anew from the callback.
    void reload(int count, std::optional<std::vector<std::string>> ids = std::nullopt);

    // The rules as they apply now, the join read from the environment.
    DSAppList model() const;
    int count() const { return static_cast<int>(rows_.size()); }
    QWidget* rowAt(int index) const;
    // The row's area with its end insets: what its light fills.
    QRectF rowArea(int index) const;
    std::optional<int> hovered() const { return hovered_; }
    bool rowLeads(int index) const;
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowEntered(int index);
    void rowLeft(int index);
    void animateRow(int index, double to);

    RowBuilder build_;
    std::optional<std::vector<std::string>> ids_;
    bool nested_;
    QVBoxLayout* column_;
    std::vector<QWidget*> rows_;
    std::vector<bool> leads_;
    // Per row: the light drawn now, where its fade started and where it goes.
    std::vector<double> light_;
    std::vector<double> from_;
    std::vector<double> targets_;
    std::vector<QVariantAnimation*> animations_;
    std::optional<int> hovered_;
};

} // namespace vantorel
