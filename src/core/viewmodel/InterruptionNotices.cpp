/*
 * Turns a quit flow or an announcement into a popover notice, wiring each button to the matching
 * operation. The given actions are moved into one shared object that every button closure holds,
 * so they live as long as any button does. An empty action makes its button a no-op through call.
 */
#include "core/viewmodel/InterruptionNotices.h"

#include <memory>

#include "core/design/ClockFormatter.h"

namespace vantorel {

namespace {
template <class F, class... Args>
void call(const F& f, Args&&... args) {
    // An empty std::function is skipped, so a missing action never throws bad_function_call.
    if (f) f(std::forward<Args>(args)...);
}
} // namespace

PopoverNotice InterruptionNotices::quitFlow(const QuitFlow& flow, QuitActions actions) {
    auto a = std::make_shared<QuitActions>(std::move(actions));
    const std::string name = flow.appName;
    switch (flow.kind) {
    case QuitFlow::Kind::measured:
        return PopoverNotice::measured(
            flow.receipt.value_or(QuitReceipt{}), [a] { call(a->openMethodology, MethodologyTopic::minutes); },
            [a] { call(a->dismissQuitFlow); });
    case QuitFlow::Kind::refused:
        // "Show it" only where the desktop can bring the application forward.
        return PopoverNotice::quitRefused(
            name, a->revealApp ? std::function<void()>([a, name] { call(a->revealApp, name); }) : nullptr,
            [a, name] { call(a->forceQuit, name); }, [a] { call(a->dismissQuitFlow); });
    case QuitFlow::Kind::gone: return PopoverNotice::quitGone(name, [a] { call(a->dismissQuitFlow); });
    case QuitFlow::Kind::notAllowed: return PopoverNotice::quitNotAllowed(name, [a] { call(a->dismissQuitFlow); });
    case QuitFlow::Kind::confirmSignal:
        return PopoverNotice::signalQuit(
            name, [a] { call(a->confirmSignalQuit); }, [a] { call(a->cancelSignalQuit); });
    // An inconclusive flow, and any kind value outside these cases, ends at the notice after the
    // switch.
    case QuitFlow::Kind::inconclusive: break;
    }
    return PopoverNotice::inconclusive(name, [a] { call(a->dismissQuitFlow); });
}

PopoverNotice InterruptionNotices::announcement(const AnnouncementService::Announcement& announcement,
                                                AnnouncementActions actions) {
    auto a = std::make_shared<AnnouncementActions>(std::move(actions));
    // Copied so each closure owns the announcement it dismisses, apart from the caller's object.
    const auto shown = announcement;
    if (const auto* review = std::get_if<AnnouncementService::Review>(&announcement)) {
        return PopoverNotice::reviewRequest(
            ClockFormatter::duration(review->reclaimedMinutes), review->measuredQuits,
            [a, shown] {
                // Dismissal runs before the share action.
                call(a->dismiss, shown);
                call(a->share);
            },
            [a, shown] { call(a->dismiss, shown); });
    }
    // Any announcement other than a review is shown as the recovered-history notice.
    return PopoverNotice::historyRecovered(
        [a, shown] {
            call(a->dismiss, shown);
            call(a->openMethodology, MethodologyTopic::changes);
        },
        [a, shown] { call(a->dismiss, shown); });
}

} // namespace vantorel
