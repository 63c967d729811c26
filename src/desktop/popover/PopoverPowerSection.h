#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "core/design/DSAppRow.h"
#include "core/design/DSPowerGroup.h"
#include "core/settings/MethodologyTopic.h"
#include "core/viewmodel/PopoverAppListRows.h"
#include "core/viewmodel/PopoverBreakdown.h"

class QVBoxLayout;
class QVariantAnimation;

namespace vantorel {

class DSAppListView;
class DSLabel;
class DSPowerGroupView;

// The popover's two power groups over a breakdown: the applications, one
// row each and at most three before the row that leads to all of them, and
// the rest of the machine ("Screen and system") with its parts. Which group
// is open belongs to the caller; the section only reports taps. Whether the
// graphics row shows its parts is the section's own and starts closed.
class PopoverPowerSection final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        PopoverBreakdown breakdown{};
        bool appsExpanded = false;
        bool restExpanded = false;
        // False: the applications' list shows without a toggle (open) or not
        // at all (closed), and the group's head has no chevron.
        bool appsCanCollapse = true;
        bool operator==(const Inputs&) const = default;
    };
    struct Actions {
        std::function<void()> onToggleApps{};
        std::function<void()> onToggleRest{};
        std::function<void(const std::string& groupID)> onOpenDetail{};
        std::function<void()> onOpenStats{};
        std::function<void(MethodologyTopic)> onOpenMethodology{};
    };

    static constexpr const char* othersID = "__others";

    PopoverPowerSection(Inputs inputs, Actions actions, QWidget* parent = nullptr);

    // An answer to a group's toggle given inside that toggle opens or closes
    // it with the height motion.
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return inputs_; }

    // Nothing is drawn while neither the applications nor the rest draw.
    bool drawsNothing() const;
    // The group views, also while hidden; the applications' is absent while
    // that group can't collapse and shows its list (see appsBlock()).
    DSPowerGroupView* appsGroup() const { return appsGroup_; }
    DSPowerGroupView* restGroup() const { return restGroup_; }
    DSAppListView* appList() const { return appList_; }
    // The rest group's content: the list of parts, or the note that it is one figure.
    DSAppListView* restList() const { return restList_; }
    DSLabel* undividedNote() const { return undivided_; }
    bool isGraphicsExpanded() const { return graphicsExpanded_; }
    // The parts of the graphics row while they are shown.
    QWidget* graphicsBreakdown() const { return graphics_; }

    static DSPowerGroup appsGroupModel(const Inputs& inputs);
    static DSPowerGroup restGroupModel(const Inputs& inputs);
    static DSAppRow appRow(const PopoverBreakdown::Row& row, PopoverBreakdown::Scale scale);
    static DSAppRow closingRow(const PopoverAppListRows& list, PopoverBreakdown::Scale scale);

private:
    void rebuild();
    void rebuildApps();
    void rebuildRest();
    void toggleGraphics();
    QWidget* makeGraphicsBreakdown(const PopoverBreakdown::Row& row);

    Inputs inputs_;
    Actions actions_;
    QVBoxLayout* column_;
    QWidget* appsBlock_ = nullptr;
    DSPowerGroupView* appsGroup_ = nullptr;
    DSAppListView* appList_ = nullptr;
    DSPowerGroupView* restGroup_ = nullptr;
    QWidget* restContent_ = nullptr;
    QVBoxLayout* restColumn_ = nullptr;
    DSAppListView* restList_ = nullptr;
    DSLabel* undivided_ = nullptr;
    QWidget* graphics_ = nullptr;
    QVariantAnimation* graphicsMotion_;
    bool graphicsExpanded_ = false;
    bool restReloadPending_ = false;
    PopoverAppListRows listed_{};
};

} // namespace vantorel
