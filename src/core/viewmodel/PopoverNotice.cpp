/*
 * Builds the card the popover shows in place of figures, with one factory per situation that fills
 * the label, its tone, the title, an optional detail and an ordered list of buttons, taking from
 * the caller only the callbacks. The helpers `compact` and `link` make the two button looks, and
 * `allStats` adds the foot link only when a handler is given. `titleRuns` splits the title around
 * the first occurrence of `titleHighlight` so the view can colour just that part.
 */
#include "core/viewmodel/PopoverNotice.h"

#include "core/design/PowerFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {
// A compact button: neither a link nor destructive, so both flags keep their false defaults.
PopoverNotice::Action compact(std::string title, std::function<void()> handler) {
    return {.title = std::move(title), .handler = std::move(handler)};
}

// An inline link; in these factories only the force-quit link passes `destructive` as true.
PopoverNotice::Action link(std::string title, std::function<void()> handler, bool destructive = false) {
    return {.title = std::move(title), .isDestructive = destructive, .isLink = true, .handler = std::move(handler)};
}

std::optional<PopoverNotice::FootLink> allStats(std::function<void()> onOpenStats) {
    // An empty `std::function` tests false, so a caller without a statistics handler gets a card
    // with no foot link at all.
    if (!onOpenStats) return std::nullopt;
    return PopoverNotice::FootLink{Strings::popoverAllStats(), std::move(onOpenStats)};
}
} // namespace

std::vector<PopoverNotice::TitleRun> PopoverNotice::titleRuns() const {
    // An empty highlight is treated as not found, because `find("")` returns 0 and would otherwise
    // produce an empty highlighted run. Example: title "You got 2 h back" with highlight "2 h" is
    // found at 8, giving "You got " plain, "2 h" highlighted and " back" plain.
    const auto at = titleHighlight && !titleHighlight->empty() ? title.find(*titleHighlight) : std::string::npos;
    if (at == std::string::npos) return {{title, false}};
    std::vector<TitleRun> runs;
    // No empty plain run is added when the highlight opens the title.
    if (at > 0) runs.push_back({title.substr(0, at), false});
    runs.push_back({*titleHighlight, true});
    // Likewise no empty trailing run when the highlight ends the title.
    if (at + titleHighlight->size() < title.size()) runs.push_back({title.substr(at + titleHighlight->size()), false});
    return runs;
}

PopoverNotice PopoverNotice::noBattery(std::function<void()> onOpenStats) {
    return {.label = Strings::noticeDesktopLabel(),
            .title = Strings::noticeDesktopTitle(),
            .detail = Strings::noBatteryDetail(),
            .footLink = allStats(std::move(onOpenStats))};
}

PopoverNotice PopoverNotice::noEnergyCounter(std::function<void()> onOpenStats) {
    return {.label = Strings::noticeNoCounterLabel(),
            .title = Strings::noticeNoCounterTitle(),
            .detail = Strings::noticeNoCounterDetail(),
            .footLink = allStats(std::move(onOpenStats))};
}

// Unlike the other two foot-link cards, this one has no detail line and no buttons.
PopoverNotice PopoverNotice::reading(std::function<void()> onOpenStats) {
    return {.label = Strings::readingBatteryLabel(),
            .title = Strings::readingBatteryTitle(),
            .footLink = allStats(std::move(onOpenStats))};
}

PopoverNotice PopoverNotice::measured(const QuitReceipt& receipt, std::function<void()> onExplain,
                                      std::function<void()> onDone) {
    PopoverNotice notice{.label = Strings::quitFlowMeasuredLabel(),
                         .labelTone = Tone::gain,
                         .title = Strings::quitFlowMeasuredTitle(PowerFormatter::wattsDelta(receipt.deltaWatts))};
    // A gain of zero or fewer minutes leaves `detail` empty, so the card shows only the wattage
    // title.
    if (receipt.minutesGained > 0) notice.detail = Strings::quitFlowMeasuredSub(receipt.minutesGained);
    // The compact "back" button comes first, then the inline explanation link.
    notice.actions = {compact(Strings::quitFlowBack(), std::move(onDone)),
                      link(Strings::quitFlowHow(), std::move(onExplain))};
    return notice;
}

PopoverNotice PopoverNotice::quitRefused(const std::string& appName, std::function<void()> onReveal,
                                         std::function<void()> onForce, std::function<void()> onDone) {
    // With `onReveal` there are three buttons: the compact reveal, then force quit as a
    // destructive link, then back. Without it there is no compact button, only the two links.
    return {.label = Strings::quitFlowRefusedLabel(appName),
            .labelTone = Tone::attention,
            .title = Strings::quitFlowRefusedTitle(),
            .detail = Strings::quitFlowRefusedSub(),
            .actions = onReveal ? std::vector<Action>{compact(Strings::noticeReveal(), std::move(onReveal)),
                                                      link(Strings::actionForceQuit(), std::move(onForce), true),
                                                      link(Strings::quitFlowBack(), std::move(onDone))}
                                : std::vector<Action>{link(Strings::actionForceQuit(), std::move(onForce), true),
                                                      link(Strings::quitFlowBack(), std::move(onDone))}};
}

PopoverNotice PopoverNotice::quitGone(const std::string& appName, std::function<void()> onDone) {
    // Neutral tone, and back is the only button, since there is nothing left to force or reveal.
    return {.label = Strings::quitFlowGoneLabel(),
            .title = Strings::quitFlowGoneTitle(appName),
            .detail = Strings::quitFlowGoneSub(),
            .actions = {compact(Strings::quitFlowBack(), std::move(onDone))}};
}

PopoverNotice PopoverNotice::quitNotAllowed(const std::string& appName, std::function<void()> onDone) {
    // Attention tone with back as the only button; no force option is offered here.
    return {.label = Strings::quitFlowNotAllowedLabel(appName),
            .labelTone = Tone::attention,
            .title = Strings::quitFlowNotAllowedTitle(),
            .detail = Strings::quitFlowNotAllowedSub(),
            .actions = {compact(Strings::quitFlowBack(), std::move(onDone))}};
}

PopoverNotice PopoverNotice::inconclusive(const std::string& appName, std::function<void()> onDone) {
    // Neutral tone, like the quit that found nothing: only a back button.
    return {.label = Strings::noticeInconclusiveLabel(),
            .title = Strings::noticeInconclusiveTitle(appName),
            .detail = Strings::quitFlowInconclusiveSub(),
            .actions = {compact(Strings::quitFlowBack(), std::move(onDone))}};
}

PopoverNotice PopoverNotice::signalQuit(const std::string& appName, std::function<void()> onConfirm,
                                        std::function<void()> onCancel) {
    // Confirming is the compact button and cancelling the inline link, so the confirmation is the
    // more prominent choice.
    return {.label = Strings::noticeSignalLabel(),
            .labelTone = Tone::attention,
            .title = Strings::noticeSignalTitle(appName),
            .detail = Strings::noticeSignalDetail(),
            .actions = {compact(Strings::noticeSignalConfirm(), std::move(onConfirm)),
                        link(Strings::actionCancel(), std::move(onCancel))}};
}

PopoverNotice PopoverNotice::historyRecovered(std::function<void()> onDetails, std::function<void()> onLater) {
    // Both choices are inline links, with no compact button.
    return {.label = Strings::noticeHistoryLabel(),
            .labelTone = Tone::attention,
            .title = Strings::noticeHistoryTitle(),
            .detail = Strings::noticeHistoryDetail(),
            .actions = {link(Strings::noticeDetails(), std::move(onDetails)),
                        link(Strings::noticeLater(), std::move(onLater))}};
}

PopoverNotice PopoverNotice::reviewRequest(const std::string& reclaimed, std::int64_t measuredQuits,
                                           std::function<void()> onShare, std::function<void()> onLater) {
    // The title is expected to contain `reclaimed`; if the string does not appear in it,
    // `titleRuns` falls back to one plain run.
    return {.label = Strings::noticeReviewLabel(),
            .title = Strings::noticeReviewTitle(reclaimed),
            .titleHighlight = reclaimed,
            .detail = Strings::noticeReviewDetail(measuredQuits),
            .actions = {compact(Strings::noticeShare(), std::move(onShare)),
                        link(Strings::noticeNotNow(), std::move(onLater))}};
}

} // namespace vantorel
