/*
 * Turns wattages into localized text through IcuNumbers and the Strings templates, showing "—"
 * with no unit for non-finite input. number and decimal also show "—" when ICU fails. Whole and
 * one-digit numbers drop the sign from a result that reads as zero. Half-watt variants round to
 * the nearest 0.5 and show values under half a watt with a dedicated phrase. closedBar splits a
 * part and a whole into two drawable lengths.
 */
#include "core/design/PowerFormatter.h"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/design/IcuNumbers.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

// The em dash placeholder used for a missing value.
const std::string kNoPowerValue = "\u2014";

// Turns a failed ICU format into the placeholder.
std::string orNoValue(const std::optional<std::string>& text) { return text ? *text : kNoPowerValue; }

} // namespace

// Strips a leading ASCII hyphen or the Unicode minus sign (3 bytes in UTF-8) when every numeric
// character after it is an ASCII '0'. For example, "-0" becomes "0", while "-0.5" stays as it is.
// Any other numeric character keeps the sign.
std::string PowerFormatter::unsignedZero(const std::string& text) {
    std::size_t skip = 0;
    if (text.starts_with("-")) skip = 1;
    else if (text.starts_with("\u2212")) skip = 3;
    else return text;
    const std::string rest = text.substr(skip);
    const auto* s = reinterpret_cast<const std::uint8_t*>(rest.data());
    const auto length = static_cast<std::int32_t>(rest.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // U8_NEXT decodes one code point and moves i past its bytes.
        U8_NEXT(s, i, length, c);
        const auto type = u_charType(c);
        const bool isNumber =
            type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
        if (isNumber && c != '0') return text;
    }
    return rest;
}

std::string PowerFormatter::number(double watts, const LocaleContext& context) {
    if (!std::isfinite(watts)) return kNoPowerValue;
    const auto text = IcuNumbers::format(watts, context.locale, IcuNumbers::Style::Whole);
    // For example, -0.4 formats as "-0" with no fraction digits and is shown as "0".
    return text ? unsignedZero(*text) : kNoPowerValue;
}

std::string PowerFormatter::decimal(double value, const LocaleContext& context) {
    if (!std::isfinite(value)) return kNoPowerValue;
    const auto text = IcuNumbers::format(value, context.locale, IcuNumbers::Style::OneDigit);
    return text ? unsignedZero(*text) : kNoPowerValue;
}

double PowerFormatter::roundedToHalf(double value) { return std::round(2 * value) * 0.5; }

std::string PowerFormatter::decimalHalf(double watts, const LocaleContext& context) {
    if (!std::isfinite(watts)) return kNoPowerValue;
    return orNoValue(IcuNumbers::format(roundedToHalf(watts), context.locale, IcuNumbers::Style::OneDigit));
}

std::string PowerFormatter::belowHalf(const LocaleContext& context) {
    // The localized "0.5" inside the Strings phrase for values below half a watt.
    return Strings::powerWattsBelowHalfNumber(decimalHalf(0.5, context));
}

std::string PowerFormatter::watts(double watts, const LocaleContext& context) {
    if (!std::isfinite(watts)) return kNoPowerValue;
    const auto text = IcuNumbers::format(watts, context.locale, IcuNumbers::Style::OneDigit);
    // Unlike decimal, the sign is kept here as ICU writes it.
    return text ? Strings::unitsWatts(*text) : kNoPowerValue;
}

std::string PowerFormatter::wattsWhole(double watts, const LocaleContext& context) {
    if (!std::isfinite(watts)) return kNoPowerValue;
    // Going through number keeps a rounded zero unsigned.
    return Strings::unitsWatts(number(watts, context));
}

std::string PowerFormatter::wattsHalf(double watts, const LocaleContext& context) {
    if (!std::isfinite(watts)) return kNoPowerValue;
    // Anything below 0.5, including negatives, reads as the below-half phrase.
    if (watts >= 0.5) return Strings::unitsWatts(decimalHalf(watts, context));
    return Strings::unitsWatts(belowHalf(context));
}

std::string PowerFormatter::wattsDelta(double watts, const LocaleContext& context) {
    // Only the size of a change is shown, and a NaN input stays NaN and becomes the placeholder in
    // watts.
    return PowerFormatter::watts(std::fabs(watts), context);
}

NumberParts PowerFormatter::wholeParts(double watts, const LocaleContext& context) {
    // A placeholder number carries no unit, as NumberParts requires.
    if (!std::isfinite(watts)) return {kNoPowerValue, std::nullopt};
    return {number(watts, context), Strings::unitsWattsSymbol()};
}

NumberParts PowerFormatter::decimalParts(double watts, const LocaleContext& context) {
    if (!std::isfinite(watts)) return {kNoPowerValue, std::nullopt};
    return {decimal(watts, context), Strings::unitsWattsSymbol()};
}

NumberParts PowerFormatter::halfParts(double watts, const LocaleContext& context) {
    if (!std::isfinite(watts)) return {kNoPowerValue, std::nullopt};
    if (watts >= 0.5) return {decimalHalf(watts, context), Strings::unitsWattsSymbol()};
    return {belowHalf(context), Strings::unitsWattsSymbol()};
}

ClosedBar PowerFormatter::closedBar(double part, double whole) {
    // A bar cannot be drawn from NaN: a missing side counts as nothing.
    const double p = std::isfinite(part) ? roundedToHalf(part) : 0;
    const double w = std::isfinite(whole) ? roundedToHalf(whole) : 0;
    // A part larger than the whole leaves no remainder, so the total grows to the part. For
    // example, part 2.3 and whole 5.1 round to 2.5 and 5, giving rest 2.5 and total 5.
    const double rest = std::max(w - p, 0.0);
    return {p, rest, p + rest};
}

} // namespace vantorel
