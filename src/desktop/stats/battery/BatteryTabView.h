#pragma once

#include <QWidget>

#include <functional>

#include "core/viewmodel/BatteryPage.h"
#include "core/viewmodel/BatteryTab.h"

namespace vantorel {

class DSWindowRowView;

// The battery tab's page: the verdict, the bridge to the consumption and one
// row per battery page with a value; the empty state when the system keeps
// no battery history at all. Built anew from each tab value.
class BatteryTabView final : public QWidget {
    Q_OBJECT
public:
    using OpenPage = std::function<void(BatteryPage)>;
    using OpenConsumption = std::function<void()>;

    // Without `onOpenConsumption` there is no bridge row.
    BatteryTabView(const BatteryTab& tab, OpenPage onOpenPage, OpenConsumption onOpenConsumption = {},
                   QWidget* parent = nullptr);

    static constexpr int spacing = 13;

    bool showsEmptyState() const { return empty_; }
    // The rows in order, for tests and accessibility.
    const std::vector<DSWindowRowView*>& rows() const { return rows_; }
    DSWindowRowView* bridge() const { return bridge_; }

private:
    std::vector<DSWindowRowView*> rows_;
    DSWindowRowView* bridge_ = nullptr;
    bool empty_ = false;
};

} // namespace vantorel
