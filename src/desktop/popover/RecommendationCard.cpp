/*
 * Turns a recommendation into a card widget: offered() derives the can-open flags from which host
 * callbacks exist, RecommendationCardContent::make builds the content from them, and the
 * constructor maps that content onto DSRecCardView parts (a value, one button per content action,
 * an optional promise footer). Every button routes its action through run(), which calls the
 * matching host callback with data held in content_, so content_ and actions_ are kept for as long
 * as the card lives.
 */
#include "desktop/platform/QtText.h"
#include "desktop/popover/RecommendationCard.h"

#include <QVBoxLayout>

#include "desktop/design/DSButton.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSMetricValue.h"
#include "desktop/design/DSPromiseLineView.h"
#include "desktop/design/DSRecCardView.h"

namespace vantorel {

namespace {
using Content = RecommendationCardContent;

// Each flag is true only when the host gave that callback, overwriting whatever the caller set, so
// the content can leave out buttons no one would answer.
RecommendationCardContent::Inputs offered(RecommendationCardContent::Inputs in, const RecommendationCard::Actions& a) {
    in.canOpenSession = static_cast<bool>(a.onOpenSession);
    in.canOpenNight = static_cast<bool>(a.onOpenNight);
    in.canOpenFact = static_cast<bool>(a.onOpenFact);
    return in;
}
} // namespace

// offered() reads `actions` before it is moved into actions_; this holds because content_ is
// declared, and so initialised, before actions_.
RecommendationCard::RecommendationCard(const Recommendation& recommendation, Content::Inputs inputs, Actions actions,
                                       QWidget* parent)
    : QWidget(parent), content_(Content::make(recommendation, offered(std::move(inputs), actions))),
      actions_(std::move(actions)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    DSRecCardView::Parts parts;
    if (content_.value) {
        parts.value = DSMetricValue::make(q(content_.value->value),
                                          content_.value->unit ? std::optional(q(*content_.value->unit)) : std::nullopt);
    }
    // buttons_ keeps the content's action order, and each handler captures its own action by
    // value.
    for (const auto& b : content_.actions) {
        DSButton* button = nullptr;
        switch (b.look) {
        case Content::Look::compact: button = new DSButton(q(b.title), DSButtonStyle::dsCompact()); break;
        case Content::Look::inlineLink: button = new DSInlineLink(q(b.title), DSColor::textSecondary); break;
        case Content::Look::inlineAccent: button = new DSInlineLink(q(b.title), DSColor::accent); break;
        }
        connect(button, &DSButton::clicked, this, [this, action = b.action] { run(action); });
        parts.actions.push_back(button);
        buttons_.push_back(button);
    }
    // Shared by the footer's and the title's info controls; without a methodology action it does
    // nothing.
    auto onInfo = [this] {
        if (actions_.onOpenMethodology) actions_.onOpenMethodology();
    };
    if (content_.footer) {
        promise_ = new DSPromiseLineView(q(content_.footer->lead), content_.footer->currentMinutes,
                                         content_.footer->stretch, q(content_.footer->info), onInfo);
        parts.footer = promise_;
    }
    card_ = new DSRecCardView(content_.card, parts, content_.card.titleInfo ? std::function<void()>(onInfo) : nullptr,
                              this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card_);
}

void RecommendationCard::run(Content::Action action) {
    switch (action) {
    case Content::Action::quit:
        if (actions_.onQuit) actions_.onQuit(content_.groupID);
        break;
    case Content::Action::openDetail:
        if (actions_.onOpenDetail) actions_.onOpenDetail(content_.groupID);
        break;
    // Night, fact and session need both the host callback and the content value; if either is
    // missing the click does nothing.
    case Content::Action::openNight:
        if (actions_.onOpenNight && content_.night) actions_.onOpenNight(*content_.night);
        break;
    case Content::Action::openFact:
        if (actions_.onOpenFact && content_.factDestination) actions_.onOpenFact(*content_.factDestination);
        break;
    case Content::Action::openSession:
        if (actions_.onOpenSession && content_.sessionID) actions_.onOpenSession(*content_.sessionID);
        break;
    }
}

} // namespace vantorel
