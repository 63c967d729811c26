/*
 * Builds the short facts shown in a popover, each with a kind, a text, a destination and an
 * optional detail and label. allKinds lists the eleven kinds in a fixed order, and rawValue and
 * kindFromRaw convert kinds to and from stored strings. available checks battery data, the
 * shutdown record, the OS comparison, the latest counted session, the period totals and the life
 * bands in turn. It adds a fact only when that source's data is present and meaningful, so the
 * result may be empty.
 */
#include "core/analysis/PopoverFact.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/analysis/BatteryLife.h"
#include "core/analysis/OSVersionComparison.h"
#include "core/analysis/WearComparison.h"
#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/domain/TemperatureFormatter.h"
#include "core/support/CheckedRound.h"
#include "core/support/LocaleContext.h"
#include "core/text/Strings.h"

namespace vantorel {

const std::array<PopoverFact::Kind, 11>& PopoverFact::allKinds() {
    // This is the order kindFromRaw searches; a new kind needs an entry here, in rawValue and in
    // the array size.
    static const std::array<Kind, 11> kinds{Kind::capacity,    Kind::wearStanding, Kind::shutdown,
                                            Kind::osChange,    Kind::lastRun,      Kind::lastRunTop,
                                            Kind::lifeSpan,    Kind::periodTotal,  Kind::periodPerDay,
                                            Kind::periodTop,   Kind::periodBaseline};
    return kinds;
}

std::string_view PopoverFact::rawValue(Kind kind) {
    switch (kind) {
    case Kind::capacity: return "capacity";
    case Kind::wearStanding: return "wearStanding";
    case Kind::shutdown: return "shutdown";
    case Kind::osChange: return "osChange";
    case Kind::lastRun: return "lastRun";
    case Kind::lastRunTop: return "lastRunTop";
    case Kind::lifeSpan: return "lifeSpan";
    case Kind::periodTotal: return "periodTotal";
    case Kind::periodPerDay: return "periodPerDay";
    case Kind::periodTop: return "periodTop";
    case Kind::periodBaseline: return "periodBaseline";
    }
    // Reached only for a value outside the listed enumerators.
    return "capacity";
}

std::optional<PopoverFact::Kind> PopoverFact::kindFromRaw(std::string_view raw) {
    // A linear, exact match over the eleven raw values; an unknown string yields nothing.
    for (auto k : allKinds())
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

namespace {

using Kind = PopoverFact::Kind;
using Destination = PopoverFact::Destination;

PopoverFact fact(Kind kind, std::string text, Destination to, std::optional<std::string> detail = std::nullopt,
                 std::optional<std::string> label = std::nullopt) {
    return PopoverFact{kind, std::move(text), std::move(to), std::move(detail), std::move(label)};
}

std::optional<int> narrow(std::optional<std::int64_t> v) {
    // Values outside int's range give nothing instead of being cast, and an absent value stays
    // absent.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

std::string PopoverFact::volts(double value) {
    // NaN or infinity is shown as a dash.
    if (!std::isfinite(value)) return "\u2014";
    char buffer[64];
    // to_chars never consults the locale: the separator is always a point.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // A value too large for the 64-byte buffer in fixed form fails here and is shown as a dash.
    if (ec != std::errc()) return "\u2014";
    return std::string(buffer, end);
}

std::vector<PopoverFact> PopoverFact::available(const std::vector<SessionSummary>& sessions,
                                                const PeriodTotals& totals, const std::string& periodTitle,
                                                const BatteryBiography& battery, std::optional<double> packWh,
                                                Instant now) {
    std::vector<PopoverFact> facts;
    // Read once, so every date and temperature in this call uses the same locale.
    const auto locale = LocaleContext::current();

    // 1-2. Capacity and how it compares.
    if (battery.healthPercent && battery.cycleCount) {
        // healthPercent is in percent, while ShareFormatter takes a fraction, so 87 becomes 0.87.
        const std::string health = ShareFormatter::percent(*battery.healthPercent / 100.0);
        const std::int64_t cycles = *battery.cycleCount;
        std::string text;
        // Without a design count of at least 1, the short text is used. More cycles than the
        // design count, for example 1,100 of 1,000, selects the past-design text.
        if (!battery.designCycleCount || *battery.designCycleCount < 1)
            text = Strings::factCapacityShort(health, cycles);
        else if (*battery.designCycleCount < cycles)
            text = Strings::factCapacityPast(health, cycles, *battery.designCycleCount);
        else
            text = Strings::factCapacity(health, cycles, *battery.designCycleCount);
        facts.push_back(fact(Kind::capacity, std::move(text), Destination::battery()));

        // The nominal over the design capacity in whole percent, halves away from zero.
        std::optional<int> systemHealth;
        if (auto p = battery.systemHealthPercent()) systemHealth = checkedRound<int>(*p);
        // Both values must fit an int for WearComparison; otherwise no wear fact is added.
        auto cycleCount = narrow(battery.cycleCount);
        if (systemHealth && cycleCount)
            if (auto w = WearComparison::make(*systemHealth, *cycleCount)) {
                facts.push_back(fact(Kind::wearStanding, w->headline(), Destination::battery(),
                                     Strings::factWearStandingDetail(w->rangeText(), w->count),
                                     Strings::factWearStandingLabel()));
            }
    }

    // 3. An unexpected shutdown in the last 30 days.
    if (const auto& s = battery.lastShutdown; s && s->wasUnexpected() && s->isFresh(now)) {
        // displayedPercent is a whole percent, so it is divided by 100 for the share formatter.
        const std::string shown = ShareFormatter::percent(static_cast<double>(s->displayedPercent) / 100.0);
        const std::string day = ClockFormatter::day(s->happenedAt, now, locale);
        const std::string temperature = Strings::statsBatteryCelsius(TemperatureFormatter::celsius(s->temperatureCelsius, locale));
        facts.push_back(fact(Kind::shutdown, Strings::factShutdown(shown), Destination::battery(),
                             Strings::factShutdownDetail(day, volts(s->packVolts), temperature),
                             Strings::factShutdownLabel()));
    }

    // 4. Since the operating-system update.
    if (auto c = OSVersionComparison::make(sessions)) {
        // Present only when the two most recent versions each have ten or more trustworthy
        // sessions, some with positive watts.
        facts.push_back(fact(Kind::osChange,
                             Strings::factOsChange(c->after.version, PowerFormatter::watts(c->after.averageWatts),
                                                   c->before.version, PowerFormatter::watts(c->before.averageWatts)),
                             Destination::history(),
                             Strings::factOsChangeDetail(c->after.sessionCount, c->before.sessionCount),
                             Strings::factOsChangeLabel()));
    }

    // 5. The last run that can be trusted.
    auto last = std::find_if(sessions.begin(), sessions.end(),
                             [](const SessionSummary& s) { return s.isTrustworthy() && s.hasMachineShares(); });
    // The first session in the caller's vector that period totals would count is taken as the last
    // run, so the vector's order decides which run this is.
    if (last != sessions.end()) {
        if (auto rate = last->pointsPerHour()) {
            facts.push_back(fact(Kind::lastRun,
                                 Strings::factLastRun(ClockFormatter::day(last->startedAt, now, locale),
                                                      ClockFormatter::duration(last->wallMinutes()),
                                                      ShareFormatter::rate(*rate)),
                                 Destination::session(last->id)));
        }
        // The front app is treated as the top one, and a zero share adds no fact.
        if (!last->topApps.empty() && last->topApps.front().share > 0) {
            const auto& top = last->topApps.front();
            if (auto minutes = last->costMinutes(top.share)) {
                facts.push_back(fact(Kind::lastRunTop,
                                     Strings::factLastRunTop(top.name, ClockFormatter::spent(*minutes),
                                                             ClockFormatter::duration(last->measuredSeconds / 60.0)),
                                     Destination::session(last->id)));
            }
        }
    }

    // 6. The chosen period, from three sessions on.
    if (totals.sessionCount > 2) {
        // This section needs at least three counted sessions.
        const std::string span = ClockFormatter::duration(totals.measuredSeconds / 60.0);
        // An absent rounding result drops only this fact; 2.6 full charges round to 3.
        if (auto charges = checkedRound<std::int64_t>(totals.fullCharges()))
            facts.push_back(fact(Kind::periodTotal, Strings::factPeriodTotal(periodTitle, span, *charges),
                                 Destination::history()));
        // 150 points lost over 7 days is about 21.4 per day, shown as "21%".
        if (auto points = checkedRound<std::int64_t>(totals.chargePointsPerDay()))
            facts.push_back(fact(Kind::periodPerDay,
                                 Strings::factPeriodPerDay(ClockFormatter::duration(totals.hoursPerDay() * 60.0),
                                                           std::to_string(*points) + "%"),
                                 Destination::history()));
        // apps is sorted by minutes, so the front entry is the period's top app.
        if (!totals.apps.empty() && totals.apps.front().minutes > 0) {
            const auto& top = totals.apps.front();
            facts.push_back(fact(Kind::periodTop,
                                 Strings::factPeriodTop(periodTitle, top.name, ClockFormatter::duration(top.minutes), span),
                                 Destination::history()));
        }
        if (totals.baselineShare > 0)
            facts.push_back(fact(Kind::periodBaseline,
                                 Strings::factPeriodBaseline(ShareFormatter::percent(totals.baselineShare), periodTitle),
                                 Destination::history()));
    }

    // 7. How long a full charge lasts, when the load makes a difference.
    auto bands = BatteryLife::bands(sessions, packWh);
    // An empty band list gives no life-span fact.
    if (!bands.empty()) {
        auto [lo, hi] = std::minmax_element(bands.begin(), bands.end(), [](const auto& a, const auto& b) {
            return a.fullChargeMinutes < b.fullChargeMinutes;
        });
        // Equal shortest and longest lengths, including a single band, add no fact.
        if (lo->fullChargeMinutes < hi->fullChargeMinutes)
            facts.push_back(fact(Kind::lifeSpan,
                                 Strings::factLifeSpan(ClockFormatter::duration(lo->fullChargeMinutes),
                                                       ClockFormatter::duration(hi->fullChargeMinutes)),
                                 Destination::battery()));
    }
    return facts;
}

} // namespace vantorel
