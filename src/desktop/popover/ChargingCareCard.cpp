/*
 * Turns a care-card model into a raised card view with up to two link buttons, each one chosen by
 * a flag in the model.
 */
#include "desktop/popover/ChargingCareCard.h"

#include "core/text/Strings.h"
#include "desktop/design/DSButton.h"
#include "desktop/design/DSRecCardView.h"

namespace vantorel {

namespace {
DSButton* link(const std::string& title, DSButtonStyle style, std::function<void()> action) {
    auto* button = new DSButton(QString::fromStdString(title), style);
    // The connection's context is the button itself, so it ends with the button. An empty action
    // makes the click do nothing.
    QObject::connect(button, &DSButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}
} // namespace

DSRecCardView* ChargingCareCard::make(const ChargingCareCardModel& model, Actions actions) {
    DSRecCardView::Parts parts;
    // The details link depends only on the model's flag. Even an empty action yields a link, whose
    // click then does nothing.
    if (model.opensBatteryStats)
        parts.actions.push_back(
            link(Strings::actionMoreDetails(), DSButtonStyle::dsInlineAccent(), std::move(actions.openBatteryStats)));
    // The settings link needs both the model's flag and an action, so without an action it is left
    // out.
    if (model.opensBatterySettings && actions.openBatterySettings)
        parts.actions.push_back(link(Strings::actionBatterySettings(), DSButtonStyle::dsInlineLink(),
                                     std::move(actions.openBatterySettings)));
    return new DSRecCardView(model.card, std::move(parts));
}

} // namespace vantorel
