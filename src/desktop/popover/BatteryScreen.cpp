/*
 * Builds the battery screen's widgets once and then keeps them current. The constructor creates
 * the draw bar, a slot for the recommendation card, the power section and a footer with the
 * statistics link, and hands all four to a PopoverBody. setInputs pushes new inputs into the bar
 * and the power section on every call. It rebuilds the recommendation card only when something the
 * card shows has changed, and the hidden-apps section only when the hidden list has changed. Every
 * callback checks its function in actions_ before calling it, so a missing action makes its
 * control do nothing.
 */
#include "desktop/platform/QtText.h"
#include "desktop/popover/BatteryScreen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/text/Strings.h"
#include "core/viewmodel/PopoverBreakdown.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/design/DSDisclosureSectionView.h"
#include "desktop/design/DSDrawNowBlockView.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/popover/PopoverBody.h"
#include "desktop/popover/PopoverPowerSection.h"
#include "desktop/popover/RecommendationCard.h"

namespace vantorel {

namespace {

// Only the machine watts, the pool watts and the horizon of the consumption reach the draw bar.
DSDrawNowBlock barOf(const ConsumptionViewModel& c) {
    return {.machineWatts = c.machineWatts(), .poolWatts = c.poolWatts(), .horizonMinutes = c.horizonMinutes};
}

// The breakdown is recomputed from the consumption and the program's own bundle ID on every call.
// The system-expanded setting becomes the power section's rest-expanded flag.
PopoverPowerSection::Inputs groupsOf(const BatteryScreen::Inputs& in) {
    return {.breakdown = PopoverBreakdown::battery(in.consumption, in.ownBundleID),
            .appsExpanded = in.appsExpanded,
            .restExpanded = in.systemExpanded};
}

// Compares exactly the values rebuildCard passes to the card. The clock counts only while there is
// a previous session. With no previous session, a tick of now alone leaves the card in place; with
// one, any change of now makes a different card.
bool sameCard(const BatteryScreen::Inputs& a, const BatteryScreen::Inputs& b) {
    return a.recommendation == b.recommendation && a.header.timeToEmptyMinutes == b.header.timeToEmptyMinutes &&
           a.consumption.machineWatts() == b.consumption.machineWatts() && a.previousSession == b.previousSession &&
           (!a.previousSession || a.now == b.now);
}

} // namespace

BatteryScreen::BatteryScreen(Inputs inputs, Actions actions, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), actions_(std::move(actions)) {
    // Grows horizontally but never taller than its size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // Shared by the draw bar, which always asks for the watts topic, and the power section, so
    // both reach the same methodology action.
    auto openMethodology = [this](MethodologyTopic topic) {
        if (actions_.onOpenMethodology) actions_.onOpenMethodology(topic);
    };
    bar_ = new DSDrawNowBlockView(barOf(inputs_.consumption), nullptr,
                                  [openMethodology] { openMethodology(MethodologyTopic::watts); });

    // An empty column that rebuildCard fills and empties, so the card can be swapped without
    // touching the body's layout.
    cardSlot_ = new QWidget;
    auto* cardColumn = new QVBoxLayout(cardSlot_);
    cardColumn->setContentsMargins(0, 0, 0, 0);

    // Each lambda reads actions_ when it is called and does nothing when the matching action is
    // empty.
    groups_ = new PopoverPowerSection(groupsOf(inputs_),
                                      {.onToggleApps = [this] { if (actions_.onToggleApps) actions_.onToggleApps(); },
                                       .onToggleRest = [this] { if (actions_.onToggleSystem) actions_.onToggleSystem(); },
                                       .onOpenDetail = [this](const std::string& id) { if (actions_.onOpenDetail) actions_.onOpenDetail(id); },
                                       .onOpenStats = [this] { if (actions_.onOpenStats) actions_.onOpenStats(); },
                                       .onOpenMethodology = openMethodology});

    auto* footer = new QWidget;
    footer_ = new QVBoxLayout(footer);
    footer_->setContentsMargins(0, 0, 0, 0);
    footer_->setSpacing(PopoverBody::spacing);
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(3, 0, 3, 0);
    linkRow->setSpacing(8);
    // The stretch pushes the statistics link to the right end of the row.
    linkRow->addStretch(1);
    statsLink_ = new DSInlineLink(q(Strings::popoverAllStats()), DSColor::accent);
    connect(statsLink_, &DSButton::clicked, this, [this] {
        if (actions_.onOpenStats) actions_.onOpenStats();
    });
    linkRow->addWidget(statsLink_, 0, Qt::AlignVCenter);
    footer_->addLayout(linkRow);

    // The body arranges the four parts; this widget only adds the padding around them.
    body_ = new PopoverBody(bar_, cardSlot_, groups_, footer);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    column->addWidget(body_);

    // Both rebuilt parts are made here from the initial inputs; after this, setInputs rebuilds
    // them only on change.
    rebuildCard();
    rebuildHidden();
}

void BatteryScreen::setInputs(Inputs in) {
    // Both comparisons must run before inputs_ is overwritten, since each compares the new inputs
    // with the old.
    const bool card = !sameCard(in, inputs_);
    const bool hidden = in.hiddenGroups != inputs_.hiddenGroups;
    inputs_ = std::move(in);
    // The bar and the power section are updated in place on every call, with no comparison.
    bar_->setBlock(barOf(inputs_.consumption));
    groups_->setInputs(groupsOf(inputs_));
    if (card) rebuildCard();
    if (hidden) rebuildHidden();
}

void BatteryScreen::rebuildCard() {
    // The slot's layout is the QVBoxLayout made in the constructor, hence the unchecked cast.
    auto* column = static_cast<QVBoxLayout*>(cardSlot_->layout());
    if (card_) {
        // The old card may hold the button whose click led here.
        column->removeWidget(card_);
        card_->hide();
        // Deleted later rather than now. card_ is overwritten below, so it is not reset here.
        card_->deleteLater();
    }
    // Makes a forwarder for one Actions member. The returned lambda calls actions_.*member with
    // its single argument only when that member is set.
    auto pass = [this](auto member) {
        return [this, member](const auto& arg) {
            if (actions_.*member) (actions_.*member)(arg);
        };
    };
    // onQuit and onOpenDetail always reach the card, even when empty, in which case the forwarder
    // does nothing. The three below are set only when present, so for each missing one the card
    // gets an empty function.
    RecommendationCard::Actions actions{
        .onQuit = pass(&Actions::onQuit),
        .onOpenDetail = pass(&Actions::onOpenDetail),
        .onOpenMethodology =
            [this] {
                // The card's methodology link always opens the minutes topic.
                if (actions_.onOpenMethodology) actions_.onOpenMethodology(MethodologyTopic::minutes);
            },
    };
    if (actions_.onOpenSession) actions.onOpenSession = pass(&Actions::onOpenSession);
    if (actions_.onOpenNight) actions.onOpenNight = pass(&Actions::onOpenNight);
    if (actions_.onOpenFact) actions.onOpenFact = pass(&Actions::onOpenFact);
    // The card's parameters are the same values sameCard compares, which is what lets setInputs
    // skip the rebuild.
    card_ = new RecommendationCard(inputs_.recommendation,
                                   {.tteMinutes = inputs_.header.timeToEmptyMinutes,
                                    .machineWatts = inputs_.consumption.machineWatts(),
                                    .previousSession = inputs_.previousSession,
                                    .now = inputs_.now},
                                   std::move(actions));
    column->addWidget(card_);
}

void BatteryScreen::rebuildHidden() {
    if (hidden_) {
        // The open state is saved before the section goes, so a rebuilt section opens as the old
        // one was; the first section starts closed.
        showHidden_ = hidden_->isExpanded();
        footer_->removeWidget(hidden_);
        hidden_->hide();
        hidden_->deleteLater();
        // Reset so hiddenSection() reports absent when the new list is empty.
        hidden_ = nullptr;
    }
    // A copy, because the row factory below captures it by value and builds rows from it, not from
    // inputs_.
    const auto groups = inputs_.hiddenGroups;
    // With no hidden groups the footer keeps only the link row.
    if (groups.empty()) return;
    auto* list = new DSAppListView(
        static_cast<int>(groups.size()),
        [this, groups](int i) -> QWidget* {
            const auto& g = groups[static_cast<std::size_t>(i)];
            // Rows are dimmed and not interactive; only the unhide action acts, passing the
            // group's ID captured by value.
            DSAppRow row{.icon = DSAppIcon::bundle(g.iconPath),
                         .title = g.name,
                         .actionTitle = Strings::actionUnhide(),
                         .isDimmed = true,
                         .isInteractive = false};
            return new DSAppRowView(row, [this, id = g.id] {
                if (actions_.onUnhide) actions_.onUnhide(id);
            });
        });
    // The section's title carries the number of hidden groups.
    hidden_ = new DSDisclosureSectionView(q(Strings::popoverHiddenApps(static_cast<std::int64_t>(groups.size()))),
                                          showHidden_, list);
    footer_->addWidget(hidden_);
}

} // namespace vantorel
