#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/settings/MethodologyTopic.h"
#include "core/viewmodel/ChargingScreenModel.h"

namespace vantorel {

class DSAdapterFlowBlockView;
class DSButton;
class DSLabel;
class DSRecCardView;
class PopoverBody;
class PopoverPowerSection;

// The popover under its header while the machine runs on the adapter: the
// adapter's flow, the card that explains the charge, the applications' live
// power and the footer with the way to all statistics. A new model updates
// what changed; a change of the charging situation fades the old look out.
class ChargingScreen final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const ACPowerBreakdown::Row&)> quit{};
        std::function<void(const std::string& groupID)> openDetail{};
        std::function<void()> openStats{};
        std::function<void(MethodologyTopic)> openMethodology{};
        std::function<void()> openBatteryStats{};
        std::function<void()> openBatterySettings{}; // none: no link to the desktop's power settings
        std::function<void(const std::optional<std::string>& sessionID)> openSessions{};
        // The power section's group heads; the answer comes back as a new model.
        std::function<void()> toggleApps{};
        std::function<void()> toggleRest{};
    };

    ChargingScreen(ChargingScreenModel model, Actions actions, QWidget* parent = nullptr);
    ~ChargingScreen() override;

    void setModel(const ChargingScreenModel& model);
    const ChargingScreenModel& model() const { return model_; }

    // The blocks as shown now; absent while the model has none.
    DSAdapterFlowBlockView* flow() const { return flow_; }
    DSRecCardView* card() const { return card_; }
    PopoverPowerSection* groups() const { return groups_; }
    DSLabel* footerLead() const { return footerLead_; }
    DSButton* allStats() const { return allStats_; }
    PopoverBody* body() const { return body_; }

private:
    void showFlow();
    void showCard();
    void showGroups();
    void showFooter();

    ChargingScreenModel model_;
    Actions actions_;
    PopoverBody* body_;
    QWidget* barSlot_;
    QWidget* cardSlot_;
    QWidget* groupsSlot_;
    DSAdapterFlowBlockView* flow_ = nullptr;
    DSRecCardView* card_ = nullptr;
    PopoverPowerSection* groups_ = nullptr;
    DSLabel* footerLead_ = nullptr;
    DSButton* allStats_ = nullptr;
};

} // namespace vantorel
