#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "core/alerts/Recommendation.h"
#include "core/viewmodel/RecommendationCardContent.h"

namespace vantorel {

class DSPromiseLineView;
class DSRecCardView;

// The battery screen's one card: what to do about the battery right now,
// or, with no advice, the night, a fact or that measuring goes on. Holds
// nothing; its buttons call the host's actions, and an action the host
// leaves out hides its button.
class RecommendationCard final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::string& groupID)> onQuit{};
        std::function<void(const std::string& groupID)> onOpenDetail{};
        std::function<void()> onOpenMethodology{};
        std::function<void(const std::string& sessionID)> onOpenSession{};
        std::function<void(const SessionGap&)> onOpenNight{};
        std::function<void(const PopoverFact::Destination&)> onOpenFact{};
    };

    // `inputs`' can-open flags are taken from the actions given.
    RecommendationCard(const Recommendation& recommendation, RecommendationCardContent::Inputs inputs,
                       Actions actions, QWidget* parent = nullptr);

    const RecommendationCardContent& content() const { return content_; }
    DSRecCardView* card() const { return card_; }
    // The buttons in their order.
    const std::vector<QWidget*>& buttons() const { return buttons_; }
    DSPromiseLineView* promise() const { return promise_; }

private:
    void run(RecommendationCardContent::Action action);

    RecommendationCardContent content_;
    Actions actions_;
    DSRecCardView* card_;
    std::vector<QWidget*> buttons_;
    DSPromiseLineView* promise_ = nullptr;
};

} // namespace vantorel
