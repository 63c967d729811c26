/*
 * Builds the answer tiles and the coverage note for one session's page from its SessionSummary.
 * The charge tile always appears, the average only for a trustworthy session, and the rate only
 * when one exists.
 */
#include "core/viewmodel/SessionTiles.h"

#include <algorithm>

#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/RoundedText.h"

namespace vantorel {

std::vector<SessionTiles::Answer> SessionTiles::answers(const SessionSummary& session, const LocaleContext& context) {
    std::vector<Answer> out;
    out.push_back({Strings::sessionTileCharge(), chargeValue(session), std::nullopt, chargeDetail(session)});
    if (session.isTrustworthy())
        out.push_back({Strings::sessionTileAverage(), PowerFormatter::decimal(session.averageWatts(), context),
                       Strings::unitsWattsSymbol(), std::nullopt});
    if (const auto rate = session.pointsPerHour())
        out.push_back({Strings::sessionTileRate(), ShareFormatter::rateNumber(*rate, context),
                       Strings::unitsPointsPerHour(), std::nullopt});
    return out;
}

std::string SessionTiles::chargeValue(const SessionSummary& session) {
    const auto spent = session.chargeSpentPercent();
    // Without a spent percentage, the tile shows "—" rather than dropping out.
    if (!spent) return RoundedText::noValue;
    return RoundedText::of(*spent, [](std::int64_t p) { return Strings::sessionChargePoints(p); });
}

std::optional<std::string> SessionTiles::chargeDetail(const SessionSummary& session) {
    // Both percents must be positive, so a session that ended at 0 % shows no detail. The negated
    // test also rejects NaN.
    if (!(session.startChargePercent > 0 && session.endChargePercent > 0)) return std::nullopt;
    return RoundedText::of(session.startChargePercent, session.endChargePercent,
                           [](std::int64_t a, std::int64_t b) { return Strings::statsSessionChargeDrop(a, b); });
}

std::optional<std::string> SessionTiles::coverageNote(const SessionSummary& session, const LocaleContext& context) {
    if (!session.isTrustworthy()) return std::nullopt;
    const double measured = session.measuredSeconds / 60.0;
    if (!(measured > 0)) return std::nullopt;
    // A negative wall span counts as 0.
    const double wall = std::max(session.wallMinutes(), 0.0);
    // The note needs at least one unmeasured minute. For example, 58.5 measured of 60 wall minutes
    // leaves 1.5 and shows a note, while 58.5 of 59 leaves 0.5 and shows none.
    if (!(wall - measured >= 1)) return std::nullopt;
    return Strings::sessionCoverageNote(ClockFormatter::duration(measured, context),
                                        ClockFormatter::duration(wall, context));
}

} // namespace vantorel
