#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/DischargeDepth.h"
#include "core/design/DSBarChart.h"
#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The "10 days" view of the discharge page: the lowest charge of each
// calendar day, with the days that went clearly deeper than usual marked.
// Everything is worked out once, when the value is made.
class BatteryTenDaysSegment {
public:
    static constexpr double windowSeconds = 864'000;

    BatteryTenDaysSegment(const std::vector<SessionSummary>& sessions, Instant now,
                          const LocaleContext& context = LocaleContext::current());

    // The sessions that started at or after now − ten days, earliest first
    // (a stable sort: equal starts keep their order).
    static std::vector<SessionSummary> scoped(const std::vector<SessionSummary>& sessions, Instant now);
    // One entry per calendar day of the context's zone with a usable session.
    static std::vector<DischargeDepth::Day> days(const std::vector<SessionSummary>& scoped,
                                                 const LocaleContext& context);

    bool isEmpty() const { return days_.empty(); }
    const std::vector<DischargeDepth::Day>& days() const { return days_; }
    std::size_t sessionCount() const { return sessionCount_; }
    double usual() const { return usual_; }
    double margin() const { return margin_; }
    bool isDeeperThanUsual(const DischargeDepth::Day& day) const;
    // The deepest of the marked days, the earliest on a tie.
    std::optional<DischargeDepth::Day> deepest() const;
    std::vector<DSBarChart::Bar> bars() const;
    std::vector<std::string> axisLabels() const;
    std::string headline() const;
    // "12 over ten days": every session of the window, also those without a day.
    std::string sessionsValue() const;
    DSBarChart chart() const;

private:
    std::vector<DischargeDepth::Day> days_;
    std::size_t sessionCount_ = 0;
    double usual_ = 0;
    double margin_ = 0;
    LocaleContext context_;
};

} // namespace vantorel
