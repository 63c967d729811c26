/*
 * Builds the journal row for the gap between two sessions: an icon name and title, a from–to
 * subtitle, and the charge change texts. presentation picks the title from measured sleep or the
 * gap's kind. It shows both ends with a date only when the gap crosses midnight. It then picks the
 * subtitle from the charge story when sleep was measured, or from the kind otherwise. delta and
 * chargeChange turn the gap's charge figures into text through RoundedText.
 */
#include "core/viewmodel/GapRow.h"

#include <memory>

#include <unicode/calendar.h>

#include "core/analysis/ChargeStory.h"
#include "core/design/ClockFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/RoundedText.h"

namespace vantorel {
namespace {

// The time zone is released into the calendar, which takes ownership of it. If ICU fails to build
// the calendar, the gap counts as not crossing midnight, so both ends show only a time.
bool crossesMidnight(const SessionGap& gap, const LocaleContext& context) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(context.icuTimeZone().release(), context.icuDatesLocale(), status));
    return U_SUCCESS(status) && calendar && gap.crossesMidnight(*calendar);
}

} // namespace

double GapRow::sleepShown(const SessionGap& gap, std::optional<double> measured) {
    return measured ? *measured : gap.displayedSeconds();
}

std::string GapRow::moment(Instant date, bool crosses, const LocaleContext& context) {
    return crosses ? ClockFormatter::dayMonthTime(date, context) : ClockFormatter::time(date, context);
}

GapRow::Presentation GapRow::presentation(const SessionGap& gap, std::optional<double> measuredSleepSeconds,
                                          std::optional<std::int64_t> adapterWatts, const LocaleContext& context) {
    using Kind = SessionGap::Kind;
    using Story = ChargeStory::Story;
    // The formatter is given minutes: 5400 measured seconds become 90.
    const auto duration = ClockFormatter::duration(sleepShown(gap, measuredSleepSeconds) / 60.0, context);
    Presentation p;
    // Measured sleep wins over the kind, so a gap recorded as charged but with measured sleep
    // still gets the moon and the slept title.
    if (measuredSleepSeconds || gap.kind == Kind::slept) {
        p = {"moon", Strings::gapSlept(duration), {}};
    } else if (gap.kind == Kind::charged) {
        p = {"bolt", Strings::gapCharged(duration), {}};
    } else if (gap.kind == Kind::powerOff) {
        p = {"power", Strings::gapPowerOff(duration), {}};
    } else {
        p = {"questionmark", Strings::gapUnmeasured(duration), {}};
    }
    const bool crosses = crossesMidnight(gap, context);
    const auto start = moment(gap.startedAt, crosses, context);
    const auto end = moment(gap.endedAt, crosses, context);
    const auto rate = ShareFormatter::rate(gap.pointsPerHour(), context);
    // With measured sleep, the subtitle follows how the charge moved rather than the kind. An
    // adapter wattage is added only when the charge rose and one was given.
    if (measuredSleepSeconds) {
        switch (ChargeStory::of(gap)) {
        case Story::gained:
            p.subtitle = adapterWatts ? Strings::gapRangeChargingAdapter(start, end, *adapterWatts)
                                      : Strings::gapRangeCharging(start, end);
            break;
        case Story::drained: p.subtitle = Strings::gapRangeRate(start, end, rate); break;
        case Story::flat:
        case Story::unexplained: p.subtitle = Strings::gapRangePlain(start, end); break;
        }
        return p;
    }
    // Without measured sleep, only a slept gap shows a rate, and only a charged gap can show an
    // adapter wattage.
    switch (gap.kind) {
    case Kind::slept: p.subtitle = Strings::gapRangeRate(start, end, rate); break;
    case Kind::charged:
        p.subtitle = adapterWatts ? Strings::gapRangeAdapter(start, end, *adapterWatts)
                                  : Strings::gapRangePlain(start, end);
        break;
    case Kind::powerOff: p.subtitle = Strings::gapRangePlain(start, end); break;
    case Kind::unmeasured: p.subtitle = Strings::gapNotMeasured(start, end); break;
    }
    return p;
}

std::string GapRow::delta(const SessionGap& gap) {
    // A rise, no change and a fall each have their own text. A fall passes its magnitude, so −7
    // points become gapDeltaDown(7).
    return RoundedText::of(gap.chargeDeltaPoints(), [](std::int64_t d) {
        if (d > 0) return Strings::gapDeltaUp(d);
        if (d == 0) return Strings::gapDeltaNone();
        // The magnitude of the lowest integer has no int64; it never is a charge.
        return d == INT64_MIN ? std::string(RoundedText::noValue) : Strings::gapDeltaDown(-d);
    });
}

std::string GapRow::chargeChange(const SessionGap& gap) {
    return RoundedText::of(gap.startChargePercent, gap.endChargePercent,
                           [](std::int64_t a, std::int64_t b) { return Strings::gapChargeChange(a, b); });
}

} // namespace vantorel
