/*
 * Formats doubles with ICU for a locale and one of five precision styles. Formatters are cached
 * per thread, and any ICU error yields nothing.
 */
#include "core/design/IcuNumbers.h"

#include <map>
#include <utility>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace vantorel {

std::optional<std::string> IcuNumbers::format(double value, const std::string& locale, Style style) {
    using namespace icu::number;
    // Each thread keeps its own map keyed by locale name and style, and entries are never removed.
    thread_local std::map<std::pair<std::string, Style>, LocalizedNumberFormatter> cache;
    const auto key = std::make_pair(locale, style);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The locale name goes to ICU as given, and half-to-even rounding is set explicitly.
        auto f = NumberFormatter::withLocale(icu::Locale::createFromName(locale.c_str()))
                     .roundingMode(UNUM_ROUND_HALFEVEN);
        switch (style) {
        case Style::Whole: f = f.precision(Precision::maxFraction(0)); break;
        case Style::OneDigit: f = f.precision(Precision::fixedFraction(1)); break;
        case Style::OneDigitUngrouped: f = f.precision(Precision::fixedFraction(1)).grouping(UNUM_GROUPING_OFF); break;
        case Style::UpToOneDigit: f = f.precision(Precision::maxFraction(1)); break;
        case Style::UpToTwoDigits: f = f.precision(Precision::maxFraction(2)); break;
        }
        // The new formatter moves into the cache, and the iterator points to it for formatting.
        it = cache.emplace(key, std::move(f)).first;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The one status flows through both calls, so a failure in formatDouble is still seen
    // afterwards.
    const auto text = it->second.formatDouble(value, status).toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    // ICU yields UTF-16, and the caller gets UTF-8.
    text.toUTF8String(out);
    return out;
}

} // namespace vantorel
