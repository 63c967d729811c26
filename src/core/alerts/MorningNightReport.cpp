/*
 * Builds the morning report of a night and words it as a notification. make takes as the verdict
 * the named requester whose dark wakes lasted longest. content chooses the title and body from the
 * wake count, the points lost and that verdict. It also tags the notification with the night
 * category and the gap's identity, so a tap can find the night again.
 */
#include "core/alerts/MorningNightReport.h"

#include "core/alerts/NotificationActionHandler.h"
#include "core/analysis/ChargeStory.h"
#include "core/analysis/NightRequesterLabel.h"
#include "core/design/ClockFormatter.h"
#include "core/support/CheckedRound.h"
#include "core/text/Strings.h"

namespace vantorel {

// Only a flat or drained story gives a number: flat is 0, and drained is start minus end charge
// rounded, so 82.4 down to 71.0 gives 11; any other story gives none.
std::optional<std::int64_t> MorningNightReport::Report::lostPoints() const {
    switch (ChargeStory::of(gap)) {
    case ChargeStory::Story::flat: return 0;
    case ChargeStory::Story::drained:
        return checkedRound<std::int64_t>(gap.startChargePercent - gap.endChargePercent);
    default: return std::nullopt;
    }
}

MorningNightReport::Report MorningNightReport::make(const NightTrigger::Reason& reason) {
    return make(reason.gap, reason.summary, reason.sleptSeconds);
}

MorningNightReport::Report MorningNightReport::make(const SessionGap& gap, const std::optional<NightSummary>& summary,
                                                    double sleptSeconds) {
    Verdict verdict = Night{};
    if (summary) {
        // Causes without a requester are skipped; on equal seconds the first found stays, since
        // only a strictly longer cause replaces it.
        const NightSummary::Cause* longest = nullptr;
        for (const auto& cause : summary->causes) {
            if (!cause.requester) continue;
            if (!longest || cause.seconds > longest->seconds) longest = &cause;
        }
        if (longest) verdict = Requester{*longest->requester, longest->seconds};
    }
    return Report{gap, summary, sleptSeconds, verdict};
}

NotificationCenter::Content MorningNightReport::content(const Report& report, const LocaleContext& locale) {
    NotificationCenter::Content content;
    content.title = report.wakeCount() > 0 ? Strings::notifyNightTitle(report.wakeCount())
                                           : Strings::notifyNightQuietTitle();
    const auto slept = ClockFormatter::duration(report.sleptSeconds / 60, locale);
    const auto lost = report.lostPoints();
    // No lost figure gives the plain body, zero gives the flat one, and anything else gives the
    // cost body with the points.
    std::string body = !lost       ? Strings::notifyNightPlainBody(slept)
                       : *lost == 0 ? Strings::notifyNightFlatBody(slept)
                                    : Strings::notifyNightCostBody(slept, *lost);
    // A named requester's lead sentence goes in front of the body, joined by a space.
    if (const auto* requester = std::get_if<Requester>(&report.verdict)) {
        body = Strings::notifyNightRequesterLead(NightRequesterLabel::display(requester->name),
                                                 ClockFormatter::spanWithSeconds(requester->seconds, locale)) +
               " " + body;
    }
    content.body = std::move(body);
    content.categoryIdentifier = NotificationActionHandler::nightCategory;
    content.userInfo = {{NotificationActionHandler::nightGapIDKey, SessionGap::id(report.gap.startedAt)}};
    return content;
}

} // namespace vantorel
