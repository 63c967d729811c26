/*
 * Builds the charging screen from three hidden slots (flow, card, groups) and a footer, placed in
 * a PopoverBody, and keeps them in step with ChargingScreenModel. setModel compares the new model
 * with the old one part by part and calls only the show functions whose part changed; the footer
 * is rewritten every time. The flow view and the power section are updated in place when they
 * already exist, while the card is replaced on every change. Blocks that go away are retired:
 * hidden and detached at once, deleted later.
 */
#include "desktop/platform/QtText.h"
#include "desktop/popover/ChargingScreen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/design/DSText.h"
#include "core/text/Strings.h"
#include "desktop/design/DSAdapterFlowBlockView.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSMetricValue.h"
#include "desktop/design/DSRecCardView.h"
#include "desktop/popover/ChargingCareCard.h"
#include "desktop/popover/PopoverBody.h"
#include "desktop/popover/PopoverPowerSection.h"
#include "desktop/popover/ScreenFade.h"

namespace vantorel {

namespace {

// Each slot starts hidden and is shown only when place puts a block in it, so an absent block
// takes no room in the body.
QWidget* slot() {
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    w->hide();
    return w;
}

// Takes a block out at once but deletes it only once the event loop is done
// with it: the click that led here may still be running in one of its buttons.
template <class W>
void retire(W*& block) {
    if (!block) return;
    block->hide();
    // Detaching takes the block out of its slot at once, before the deferred delete.
    block->setParent(nullptr);
    block->deleteLater();
    // Reset through the reference so the owning member reads absent.
    block = nullptr;
}

void place(QWidget* slot, QWidget* block) {
    slot->layout()->addWidget(block);
    slot->show();
}

DSButton* button(const std::string& title, DSButtonStyle style, std::function<void()> action) {
    auto* b = new DSButton(q(title), style);
    QObject::connect(b, &DSButton::clicked, b, [action = std::move(action)] {
        if (action) action();
    });
    return b;
}

PopoverPowerSection::Inputs sectionInputs(const ChargingScreenModel& m) {
    // Dereferences groups without a check; showGroups calls this only after checking that groups
    // is set.
    return {.breakdown = *m.groups,
            .appsExpanded = m.appsExpanded,
            .restExpanded = m.restExpanded,
            .appsCanCollapse = m.appsCanCollapse};
}

} // namespace

ChargingScreen::ChargingScreen(ChargingScreenModel model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), actions_(std::move(actions)), barSlot_(slot()), cardSlot_(slot()),
      groupsSlot_(slot()) {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(3, 0, 3, 0);
    row->setSpacing(8);
    footerLead_ = new DSLabel(QString(), DSText::subheadline, DSColor::textTertiary);
    // The lead text stays on one line. Its stretch factor of 1 gives it the row's spare width and
    // leaves the statistics button at its natural size.
    footerLead_->setMaximumLines(1);
    row->addWidget(footerLead_, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    // openStats is copied in here, so the button keeps the action the screen had at construction.
    allStats_ = button(Strings::popoverAllStats(), DSButtonStyle::dsInlineAccent(), actions_.openStats);
    row->addWidget(allStats_, 0, Qt::AlignVCenter);

    body_ = new PopoverBody(barSlot_, cardSlot_, groupsSlot_, footer);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addWidget(body_);

    // Each part is built from the initial model; showFlow and showGroups leave their slot hidden
    // when the model has no such part.
    showFlow();
    showCard();
    showGroups();
    showFooter();
}

ChargingScreen::~ChargingScreen() = default;

void ChargingScreen::setModel(const ChargingScreenModel& model) {
    // An equal model changes nothing, not even the footer.
    if (model == model_) return;
    // A new charging situation fades the old look out over the new one.
    if (model.kind != model_.kind && isVisible() && width() > 0 && height() > 0)
        ScreenFade::start(this, QPoint(0, 0), grab(), DSMotion::content);
    // The fade above was started before model_ changes, so grab() captured the old look.
    // std::exchange keeps the old model for the comparisons while model_ already holds the new
    // one, which the show functions read.
    const ChargingScreenModel old = std::exchange(model_, model);
    if (old.flow != model_.flow) showFlow();
    if (old.card != model_.card) showCard();
    // The power section is refreshed when any of the four fields sectionInputs reads has changed.
    if (old.groups != model_.groups || old.appsExpanded != model_.appsExpanded ||
        old.restExpanded != model_.restExpanded || old.appsCanCollapse != model_.appsCanCollapse)
        showGroups();
    // The footer is set unconditionally.
    showFooter();
}

void ChargingScreen::showFlow() {
    // No flow: the view is retired and its slot hidden.
    if (!model_.flow) {
        retire(flow_);
        barSlot_->hide();
        return;
    }
    // An existing view takes the new block in place.
    if (flow_) {
        flow_->setBlock(*model_.flow);
        return;
    }
    // Its link opens the watts methodology, reading actions_ when clicked.
    flow_ = new DSAdapterFlowBlockView(*model_.flow, nullptr, [this] {
        if (actions_.openMethodology) actions_.openMethodology(MethodologyTopic::watts);
    });
    place(barSlot_, flow_);
}

void ChargingScreen::showCard() {
    // The card is rebuilt on every call, since its buttons capture the model's row and session ID.
    retire(card_);
    const auto& c = model_.card;
    // A care model gets the care card, and the other card fields are not read.
    if (c.care) {
        card_ = ChargingCareCard::make(*c.care, {.openBatteryStats = actions_.openBatteryStats,
                                                 .openBatterySettings = actions_.openBatterySettings});
    } else {
        DSRecCardView::Parts parts;
        // A watts string becomes the card's metric value, shown with the watts symbol.
        if (c.watts) parts.value = DSMetricValue::make(q(*c.watts), q(Strings::unitsWattsSymbol()));
        if (c.quitRow) {
            const auto& row = *c.quitRow;
            // The row is captured by value, so both buttons act on the row that was shown, even
            // after model_ changes.
            parts.actions.push_back(button(Strings::actionQuit(), DSButtonStyle::dsCompact(), [this, row] {
                if (actions_.quit) actions_.quit(row);
            }));
            parts.actions.push_back(button(Strings::actionMoreDetails(), DSButtonStyle::dsInlineLink(), [this, row] {
                if (actions_.openDetail) actions_.openDetail(row.id);
            }));
        }
        // A session ID adds a details link to that session. With both a quit row and a session ID,
        // the card carries three buttons.
        if (c.sessionID) {
            parts.actions.push_back(
                button(Strings::actionMoreDetails(), DSButtonStyle::dsInlineAccent(), [this, id = *c.sessionID] {
                    if (actions_.openSessions) actions_.openSessions(id);
                }));
        }
        card_ = new DSRecCardView(c.card, std::move(parts));
    }
    // The card's fixed height is its height at the popover's full width; in
    // the body it is narrower, so it takes the height its width asks for.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    card_->setSizePolicy(policy);
    // Since a card is always placed, the card slot is always shown after construction.
    place(cardSlot_, card_);
}

void ChargingScreen::showGroups() {
    // No groups: the section is retired and its slot hidden.
    if (!model_.groups) {
        retire(groups_);
        groupsSlot_->hide();
        return;
    }
    if (groups_) {
        groups_->setInputs(sectionInputs(model_));
        return;
    }
    // The section's callbacks are copied from actions_ when it is built; later calls change only
    // its inputs.
    groups_ = new PopoverPowerSection(sectionInputs(model_),
                                      {.onToggleApps = actions_.toggleApps,
                                       .onToggleRest = actions_.toggleRest,
                                       .onOpenDetail = actions_.openDetail,
                                       .onOpenStats = actions_.openStats,
                                       .onOpenMethodology = actions_.openMethodology});
    place(groupsSlot_, groups_);
}

void ChargingScreen::showFooter() {
    // The tone is set separately from the text, on every call.
    footerLead_->setText(q(model_.footerLead));
    footerLead_->setTone(model_.footerTone);
}

} // namespace vantorel
