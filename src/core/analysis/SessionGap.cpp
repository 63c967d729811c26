/*
 * Builds the gap between two battery sessions, or from the last session to now, from their
 * boundary instants and charge levels. Both builders classify the gap through judge. between reads
 * the next session's start reason to tell a sleep from a reboot, while since treats the open gap
 * as following a sleep. The remaining methods derive the duration, the drain rate, the time to
 * display and whether the gap spans two calendar days.
 */
#include "core/analysis/SessionGap.h"

#include <memory>

#include "core/support/LocaleContext.h"

namespace vantorel {
namespace {

std::optional<SessionGap> judge(Instant start, Instant end, double startCharge, double endCharge,
                                double measuredSleep, bool sleepStart, bool restart) {
    if (!(end > start)) return std::nullopt;
    // Written so that a NaN charge gives no gap.
    if (!(startCharge > 0) || !(endCharge > 0)) return std::nullopt;
    const double span = end.secondsSince(start);
    const double delta = endCharge - startCharge;
    // lossRate is in points lost per hour and is positive when the charge falls. Example: 80 down
    // to 74 over 2 hours gives -6 / -2 = 3.
    const double lossRate = delta / (span / -3'600.0);

    std::optional<SessionGap::Kind> kind;
    // Precedence: a gain of 2 points or more is charged, even after a reboot. A reboot is
    // powerOff. A measured sleep of at least 900 s losing at most 2 points per hour is slept.
    // Anything else needs a loss of at least 2 points over at least an hour, and is then slept or
    // unmeasured by the same rate test without the sleep length. All else gives no gap.
    if (delta >= 2)
        kind = SessionGap::Kind::charged;
    else if (restart)
        kind = SessionGap::Kind::powerOff;
    else if (sleepStart && measuredSleep >= 900 && lossRate <= 2)
        kind = SessionGap::Kind::slept;
    else if (!(delta <= -2 && span >= 3'600))
        return std::nullopt;
    else if (sleepStart && lossRate <= 2)
        kind = SessionGap::Kind::slept;
    else
        kind = SessionGap::Kind::unmeasured;
    return SessionGap{*kind, start, end, startCharge, endCharge, measuredSleep};
}

} // namespace

std::string SessionGap::id(Instant startingAt) { return startingAt.identifier(); }

double SessionGap::durationSeconds() const { return endedAt.secondsSince(startedAt); }

double SessionGap::chargeDeltaPoints() const { return endChargePercent - startChargePercent; }

double SessionGap::pointsPerHour() const {
    const double hours = durationSeconds() / 3'600.0;
    const double delta = chargeDeltaPoints();
    if (hours > 0 && delta < 0) return -delta / hours;
    return 0;
}

double SessionGap::displayedSeconds() const {
    // A slept gap shows the measured sleep, when there is one, instead of the wall-clock span.
    if (kind == Kind::slept && sleptSeconds > 0) return sleptSeconds;
    return durationSeconds();
}

bool SessionGap::crossesMidnight(const icu::Calendar& calendar) const {
    // Clones keep the caller's calendar time unchanged and are freed by unique_ptr.
    std::unique_ptr<icu::Calendar> a(calendar.clone());
    std::unique_ptr<icu::Calendar> b(calendar.clone());
    if (!a || !b) return false;
    UErrorCode status = U_ZERO_ERROR;
    a->setTime(static_cast<UDate>(startedAt.millis()), status);
    b->setTime(static_cast<UDate>(endedAt.millis()), status);
    const bool sameDay = a->get(UCAL_ERA, status) == b->get(UCAL_ERA, status) &&
                         a->get(UCAL_YEAR, status) == b->get(UCAL_YEAR, status) &&
                         a->get(UCAL_DAY_OF_YEAR, status) == b->get(UCAL_DAY_OF_YEAR, status);
    // status accumulates across every call above and is checked once; any failure reports no
    // crossing.
    if (U_FAILURE(status)) return false;
    return !sameDay;
}

bool SessionGap::crossesMidnight() const {
    const auto context = LocaleContext::current();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(
        icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuLocale(), status));
    if (U_FAILURE(status) || !cal) return false;
    return crossesMidnight(*cal);
}

std::optional<SessionGap> SessionGap::between(const SessionSummary& previous, const SessionSummary& next) {
    const bool sleepStart = next.startReason == SessionBoundary::Reason::sleep;
    const bool restart = next.startReason == SessionBoundary::Reason::reboot;
    return judge(previous.endedAt, next.startedAt, previous.endChargePercent, next.startChargePercent,
                 next.sleepSecondsBefore, sleepStart, restart);
}

std::vector<SessionGap> SessionGap::between(const std::vector<SessionSummary>& sessions) {
    std::vector<SessionGap> gaps;
    // Sessions are newest first, so sessions[i + 1] is the earlier one and goes in as previous.
    // Pairs that judge rejects are skipped.
    for (std::size_t i = 0; i + 1 < sessions.size(); ++i)
        if (auto gap = between(sessions[i + 1], sessions[i])) gaps.push_back(*gap);
    return gaps;
}

std::optional<SessionGap> SessionGap::since(const SessionSummary& last, Instant now, double chargePercent,
                                            double measuredSleep) {
    // Passing sleep as true and restart as false means an open gap is never powerOff.
    return judge(last.endedAt, now, last.endChargePercent, chargePercent, measuredSleep, true, false);
}

} // namespace vantorel
