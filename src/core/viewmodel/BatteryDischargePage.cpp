/*
 * Converts the discharge page's scope to and from its raw text and its title, and builds the row
 * value from the sessions of the ten days ending at `now`.
 */
#include "core/viewmodel/BatteryDischargePage.h"

#include "core/analysis/DischargeDepth.h"
#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"
#include "core/viewmodel/BatteryTenDaysSegment.h"

namespace vantorel {

// Any scope other than day maps to "tenDays"; these texts are the ones `scope(raw)` parses back.
std::string_view BatteryDischargePage::rawValue(Scope scope) {
    return scope == Scope::day ? "day" : "tenDays";
}

// Matches the text against each scope's raw value; an unknown or empty string gives nullopt.
std::optional<BatteryDischargePage::Scope> BatteryDischargePage::scope(std::string_view raw) {
    for (const auto s : scopes) {
        if (rawValue(s) == raw) return s;
    }
    return std::nullopt;
}

std::string BatteryDischargePage::title(Scope scope) {
    return scope == Scope::day ? Strings::statsBatterySegmentDay() : Strings::statsBatterySegmentTenDays();
}

std::optional<std::string> BatteryDischargePage::rowValue(const LocaleContext& context) const {
    // Sessions are first narrowed to the ten-day window ending at `now`, then grouped into days in
    // the context's calendar.
    const auto days = BatteryTenDaysSegment::days(BatteryTenDaysSegment::scoped(sessions, now), context);
    const auto usual = DischargeDepth::usualLowest(days);
    if (!usual) return std::nullopt;
    // The usual lowest is on a 0–100 scale and is divided by 100 for the formatter, so 34 becomes
    // 0.34.
    return Strings::statsBatteryValueUsualDown(ShareFormatter::percent(*usual / 100.0));
}

} // namespace vantorel
