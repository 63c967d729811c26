#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/alerts/Recommendation.h"
#include "core/analysis/PopoverFact.h"
#include "core/analysis/SessionGap.h"
#include "core/domain/SessionSummary.h"
#include "core/settings/MethodologyTopic.h"
#include "core/support/Instant.h"
#include "core/viewmodel/ConsumptionViewModel.h"
#include "core/viewmodel/HeaderViewModel.h"

class QVBoxLayout;

namespace vantorel {

class DSDisclosureSectionView;
class DSDrawNowBlockView;
class DSInlineLink;
class PopoverBody;
class PopoverPowerSection;
class RecommendationCard;

// The popover's body on battery, under the header: what the machine draws
// now, the recommendation, the power groups, the link to the statistics and
// the applications the user has hidden. It computes nothing beyond its
// parts; the host hands in new inputs whenever one changes.
class BatteryScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 12;

    struct Inputs {
        HeaderViewModel::OnBattery header{}; // only the time to empty is read
        ConsumptionViewModel consumption{};
        ConsumptionViewModel::OwnBundleID ownBundleID{};
        Recommendation recommendation{};
        // The groups the user hid, in list order.
        std::vector<ConsumptionViewModel::Group> hiddenGroups{};
        std::optional<SessionSummary> previousSession{};
        // The settings' open states of the two power groups.
        bool appsExpanded = false;
        bool systemExpanded = false;
        Instant now{};
    };
    struct Actions {
        std::function<void(const std::string& groupID)> onQuit{};
        std::function<void(const std::string& groupID)> onOpenDetail{};
        std::function<void()> onOpenStats{};
        std::function<void(MethodologyTopic)> onOpenMethodology{};
        std::function<void(const std::string& sessionID)> onOpenSession{};
        std::function<void(const SessionGap&)> onOpenNight{};
        std::function<void(const PopoverFact::Destination&)> onOpenFact{};
        std::function<void(const std::string& groupID)> onUnhide{};
        // Flip the stored open state of a power group.
        std::function<void()> onToggleApps{};
        std::function<void()> onToggleSystem{};
    };

    BatteryScreen(Inputs inputs, Actions actions, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);

    PopoverBody* body() const { return body_; }
    DSDrawNowBlockView* bar() const { return bar_; }
    RecommendationCard* card() const { return card_; }
    PopoverPowerSection* groups() const { return groups_; }
    DSInlineLink* statsLink() const { return statsLink_; }
    // The hidden applications' section; absent while none are hidden.
    DSDisclosureSectionView* hiddenSection() const { return hidden_; }

private:
    void rebuildCard();
    void rebuildHidden();

    Inputs inputs_;
    Actions actions_;
    PopoverBody* body_;
    DSDrawNowBlockView* bar_;
    QWidget* cardSlot_;
    RecommendationCard* card_ = nullptr;
    PopoverPowerSection* groups_;
    QVBoxLayout* footer_;
    DSInlineLink* statsLink_;
    DSDisclosureSectionView* hidden_ = nullptr;
    bool showHidden_ = false;
};

} // namespace vantorel
