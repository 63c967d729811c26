#include "core/domain/TemperatureFormatter.h"

#include <cmath>
#include <map>
#include <memory>

#include <unicode/numberformatter.h>

namespace vantorel {

std::string TemperatureFormatter::celsius(double value, const LocaleContext& context) {
    if (!std::isfinite(value)) return "—";
    // Building a formatter is expensive: one per thread and locale.
    thread_local std::map<std::string, std::unique_ptr<icu::number::LocalizedNumberFormatter>> cache;
    auto& formatter = cache[context.locale];
    if (!formatter) {
        formatter = std::make_unique<icu::number::LocalizedNumberFormatter>(
            icu::number::NumberFormatter::withLocale(context.icuLocale())
                .precision(icu::number::Precision::maxFraction(1))
                .roundingMode(UNUM_ROUND_HALFEVEN));
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter->formatDouble(value, status).toString(status);
    if (U_FAILURE(status) || text.isEmpty()) return "—";
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace vantorel
